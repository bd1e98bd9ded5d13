// The program's answer to device errors of the file services.
#pragma once

#include <cstdint>

// drive: the drive letter, or 0 when the error is not a disk's; di: low byte
// is the error code.  Returns 1 to retry, 3 to fail the operation.
int16_t crit_err_handler(int16_t drive, int16_t ax, int16_t di);
