// The ring FIFO is a template defined in its header; the two sizes in use are
// instantiated here once so that their code lives in the CAN library.
#include "can/canfifo.h"

template class CRingFifo<1000>;
template class CRingFifo<100>;
