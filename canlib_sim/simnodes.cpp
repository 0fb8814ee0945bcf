// The devices on the virtual bus besides the library's channels. Every reset
// of the library installs them anew.

#include "canlib_sim/simbus.h"

namespace cansim {

void InstallNodes(Bus& /*bus*/) {}

}  // namespace cansim
