#include "engine/material/SurfaceProps.h"

#include "core/io/Archive.h"

namespace {
eString emptyTag(const eSurfaceProps&) { return eString(); }
eSurfaceTagFunction s_tagFunction = &emptyTag;
}  // namespace

void eSurfaceProps::serialize(Archive& ar) {
  ar.serializeInt(word);
  if (ar.version() < VERSION_SPLIT) {
    if (ar.isLoading()) first = second = 0;
    return;
  }
  ar.serializeUShort(second);
  ar.serializeUShort(first);
}

eString surfacePropsToTag(const eSurfaceProps& props) { return s_tagFunction(props); }

void setSurfaceTagFunction(eSurfaceTagFunction function) { s_tagFunction = function ? function : &emptyTag; }
