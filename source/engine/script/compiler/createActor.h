#pragma once
// Actor creation from a compiled actor archive or a script class.
#include "core/lang/Object.h"
#include "core/lang/String.h"

class eNode;

// A ready-to-begin actor from an archive name or a class key.
eRefPtr<eNode> createActor(const eString& name);
