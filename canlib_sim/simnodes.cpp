// The devices on the virtual bus besides the library's channels. Every reset
// of the library installs them anew.

#include "canlib_sim/simbus.h"
#include "canlib_sim/simmodule.h"

namespace cansim {

void InstallNodes(Bus& bus) { InstallModule(bus); }

}  // namespace cansim
