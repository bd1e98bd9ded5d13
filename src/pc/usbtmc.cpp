/*
 * Each function is one ioctl on the caller's descriptor; on false, errno holds the reason.
 */
#include "pc/usbtmc.h"

#include <linux/usb/tmc.h>
#include <sys/ioctl.h>

namespace pc {

bool usbtmc_clear(int fd) { return ioctl(fd, USBTMC_IOCTL_CLEAR) == 0; }

bool usbtmc_set_timeout(int fd, uint32_t ms) {
    __u32 t = ms;
    return ioctl(fd, USBTMC_IOCTL_SET_TIMEOUT, &t) == 0;
}

}  // namespace pc
