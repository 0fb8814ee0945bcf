#pragma once
// Makes the permission bits of files hold for the calling thread while the
// scope lives, also when the tests run as root: root's right to read and
// write past them is taken out of the thread's effective capabilities and
// put back at the end. A file of mode 0200 then cannot be read, as for any
// other user. Threads started meanwhile keep that state for their life.
//
//   PermissionBitsHold hold;
//   ASSERT_TRUE(hold.InForce());

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class PermissionBitsHold {
 public:
  PermissionBitsHold() {
    if (syscall(SYS_capget, &header_, old_) != 0) return;
    __user_cap_data_struct held[2] = {old_[0], old_[1]};
    held[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
    in_force_ = syscall(SYS_capset, &header_, held) == 0;
  }
  ~PermissionBitsHold() {
    if (in_force_) syscall(SYS_capset, &header_, old_);
  }
  PermissionBitsHold(const PermissionBitsHold&) = delete;
  PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

  bool InForce() const { return in_force_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct old_[2]{};
  bool in_force_ = false;
};
