#include "engine/gadgets/GadgetHost.h"

namespace {
class EmptyHost final : public eGadgetHost {};
EmptyHost s_emptyHost;
eGadgetHost* s_host = &s_emptyHost;
}  // namespace

eGadgetHost& theGadgetHost() { return *s_host; }
void setGadgetHost(eGadgetHost* host) { s_host = host ? host : &s_emptyHost; }
