/*
 * Takes the two capability bits that bypass file permission checks out of the calling thread's
 * effective set, and has the destructor put back those that were set before.
 */
#include "fileModesEnforced.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
const unsigned int overrideBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// capset() acts on the calling thread only, which is what is wanted here.
bool readCaps(__user_cap_header_struct *header, __user_cap_data_struct *data)
{
    header->version = _LINUX_CAPABILITY_VERSION_3;
    header->pid = 0;
    return syscall(SYS_capget, header, data) == 0;
}
} // namespace

FileModesEnforced::FileModesEnforced()
{
    __user_cap_header_struct header;
    // Version 3 spreads each set over two elements; both override bits lie in the first.
    __user_cap_data_struct data[2] = {};
    if (!readCaps(&header, data))
        return;
    savedEffective = data[0].effective;
    data[0].effective &= ~overrideBits;
    active = syscall(SYS_capset, &header, data) == 0;
}

FileModesEnforced::~FileModesEnforced()
{
    if (!active)
        return;
    __user_cap_header_struct header;
    __user_cap_data_struct data[2] = {};
    if (!readCaps(&header, data))
        return;
    // Other bits keep their present state, not the saved one.
    data[0].effective = (data[0].effective & ~overrideBits) | (savedEffective & overrideBits);
    syscall(SYS_capset, &header, data);
}
