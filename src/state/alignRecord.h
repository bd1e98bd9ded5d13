// The alignment record: what was done to each radio, kept by its serial
// number in records/<serial>.log beside TALVO.CFG.  One line per event,
// appended the moment it happens:
//
//   2026-12-23 14:20:05  start      QM440001, band UHF D, file UHF_D.DEF, device /dev/ttyS0
//   2026-12-23 14:20:31  taken      General Alignment, TX Power, Mid,  78 ->  80
//   2026-12-23 14:20:50  band       UHF F, file UHF_F.DEF
//   2026-12-23 14:20:50  discarded  changes not stored in the radio
//   2026-12-23 14:21:02  not taken  TX Power, High Power, High,  30 ->  31
//   2026-12-23 14:21:10  auto       General Alignment, TX Power, Mid, 128 -> 137, 50.2 W, target 50.0 +/- 1.0 W, 6 steps
//   2026-12-23 14:21:30  verify     General Alignment, TX Power, Mid, 137, 50.1 W, target 50.0 +/- 1.0 W, pass
//   2026-12-23 14:21:40  saved      /home/bench/job17.adj
//   2026-12-23 14:22:00  end        stored in radio
//
// A session that another radio on the line cut short ends with
//   2026-12-23 14:23:10  end        another radio on the line, QM440002
//
// A step is one action of the technician (a Page Up, a typed value); it may
// set several values (a General Alignment step sets all three channels).
// Steps that set the same values one after another, with nothing else in
// between, stay on the same lines: their time and final value are written
// over in place, and a line whose value is back where it started goes.
//
// The start line names the device by its real path (symbolic links and ".."
// resolved) and by its serial/by-id link where it has one:
//   ... device /dev/ttyUSB0, by-id usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One change of a value, as the record and the Changes view show it.
struct recordChange {
    std::string screen;   // the screen's title: "General Alignment", "TX Power", ...
    std::string name;     // the row's label: "TX Power", "Max. Deviation", ...
    int16_t channel = 0;  // 1 High, 2 Mid, 3 Low; 0 when the value is not per channel
    int16_t wide = -1;    // 1 wide, 0 narrow; -1 when the value has no bandwidth
    int16_t from = 0;
    int16_t to = 0;
    bool taken = true;    // the radio acknowledged it

    // One value on one channel and bandwidth, whatever its numbers.
    bool same_value(const recordChange& o) const {
        return screen == o.screen && name == o.name && channel == o.channel && wide == o.wide && taken == o.taken;
    }
};

// An automatic alignment of one row: where and from what to what, as a
// change; what was read there, what it was aligned to, in how many steps.
struct recordAuto {
    recordChange where;
    std::string reading;  // with its unit: "50.2 W"; empty when none was taken
    std::string target;   // "50.0 +/- 1.0 W", "max dB", "open"
    int steps = 0;        // value steps sent
    std::string result;   // empty when the target was met, else why not ("target not reached", "stopped")
    int readings = -1;    // readings taken, said after the steps; -1 not said
    std::string by;       // the instruments' profile names ("Sim", "N1913A + N5181A"); empty when none was used
};

class alignRecord {
public:
    enum End { kStored, kNotConfirmed, kNothingToStore, kRestart, kOtherRadio, kQuitTooSmall };

    ~alignRecord();

    // A session begins once the radio's serial number is read; it opens (and
    // creates) the radio's record and forgets the last session's changes.
    void start(const char* serial, const char* band, const char* file, const char* device);
    bool active() const { return active_; }

    // The technician's next action begins: the values it sets are one step.
    void next_step();
    // A value sent to the radio (taken or not) by the current step.
    void value(const recordChange& change);
    void saved(const std::string& file);
    void opened(const std::string& file);
    // The band changed: its name and the file its values came from.
    void band(const char* band, const std::string& file);
    // Said once the changes are gone (the other values read), not when the
    // technician agrees to lose them.
    void discarded(const std::string& what = "changes not stored in the radio");
    // An automatic alignment of a row (its steps are value lines of their own).
    void autoRun(const recordAuto& run);
    // A row measured at its value against its target.
    // `result` is "pass", "fail", or why the row was not verified; a reading
    // may be empty (none was taken).
    void verified(const recordChange& where, const std::string& reading, const std::string& target,
                  const std::string& result, const std::string& by = "");
    // A procedure run from the main screen: its start and end ("procedure"
    // lines) and each point as it ends ("point" lines); the details are the
    // certificate's (report/certificate.h).
    void procedure(const std::string& details) { event("procedure", details); }
    void point(const std::string& details) { event("point", details); }
    // The session's end; the record is closed.  `detail` follows the reason
    // (the serial number of the other radio).
    void end(End how, const std::string& detail = "");
    // The end when the program is ended from outside: sig is the fatal
    // signal, 0 when the terminal has gone.  Async-signal-safe: it formats the
    // line itself and writes it with one write().
    void ended_from_outside(int sig);

    // This session's changes, steps of one value folded as in the record
    // (one back where it started is none).
    std::vector<recordChange> changes() const;

    // The message that the record cannot be written, once per session; then
    // empty.  The shell shows it on the message line.
    std::string take_message();

    // The path of the open record (empty before a session).
    const std::string& path() const { return path_; }

    // The record's clock: seconds since the epoch and local time's offset from UTC.
    void clock(int64_t& epoch, long& gmtoff) { now(epoch, gmtoff); }

    // Tests: a fixed local time (seconds since the epoch and the offset of
    // local time from UTC); epoch < 0 goes back to the real clock.
    void set_clock(int64_t epoch, long gmtoff);

    // Back to no session, nothing remembered (tests).
    void reset();

private:
    bool open_file();
    void close_file();
    void fail(int err);
    // Appends one whole line; its offset in the file, or -1 when not written.
    long append(const std::string& line);
    // Takes the whole line at `offset` out of the file; the lines after it
    // (those of the steps being folded) move up.
    void remove_line(long offset, size_t length);
    void event(const char* what, const std::string& details);
    std::string stamped(const char* what, const std::string& details);
    std::string value_details(const recordChange& c) const;
    std::string place_details(const recordChange& c) const;
    void now(int64_t& epoch, long& gmtoff);

    bool active_ = false;
    std::string path_;
    int fd_ = -1;          // appends (O_APPEND)
    int rewrite_fd_ = -1;  // folds: the last value line written over in place
    bool told_ = false;    // the cannot-be-written message was given
    std::string message_;
    bool ended_ = false;
    volatile long gmtoff_ = 0;  // read by ended_from_outside

    std::vector<recordChange> changes_;
    std::vector<bool> back_to_start_;  // by changes_: folded back to its first value
    // The values of a step: the entry of changes_ and where its line is in
    // the file (offset -1 when it could not be written).
    struct Written {
        size_t index;
        long offset;
        size_t length;
    };
    std::vector<Written> last_step_, this_step_;
    bool folding_ = false;  // this step so far sets what the last one set
    void forget_steps();

    int64_t fixed_epoch_ = -1;
    long fixed_gmtoff_ = 0;
};

extern alignRecord alignrecord;

// The serial number as it stands in a file name: letters, digits, '-' and
// '_' kept, anything else '_'; trailing blanks dropped; "unknown" when empty.
std::string record_name(const char* serial);

// The folder of the records, beside TALVO.CFG.
std::string record_folder();

// The record file of a radio, in the records' folder.
std::string record_path(const char* serial);
