// F6 and F7 on the main screen: the procedure of a whole radio aligned or
// verified point after point, with the certificate at its end.
#pragma once

#include <functional>
#include <string>

class allRadioData;

// Runs the procedure (procedure.txt) on `d`: switches the test channel and
// bandwidth as the panel does (`show_panel` draws the panel anew), opens
// each point's screen and runs its row as F5 does.  A point that fails is
// recorded and the run goes on; Esc, an instrument's fault or a step the
// radio did not take stop it.  The channel and bandwidth go back to those
// before the run.  `say` puts a word on the message line while the run
// begins (connecting to the instrument).  Returns what the message line says
// at the end.
std::string run_procedure(bool verify, allRadioData& d, const std::function<void()>& show_panel,
                          const std::function<void(const std::string&)>& say = {});
