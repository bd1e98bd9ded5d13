// The program's answer to device errors of the file services.
#pragma once

#include <cstdint>

#include "pc/dosfs.h"

// drive: the drive letter, or 0 when the error is not a disk's; di: low byte
// is the error code.  The technician's R retries, C fails the operation.
dosfs::CritAnswer crit_err_handler(int16_t drive, int16_t ax, int16_t di);
