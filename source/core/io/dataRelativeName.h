#pragma once
// Whether a file name taken from level data stays inside the data root: relative, without a drive and without
// a ".." component.
#include "core/lang/String.h"

bool isDataRelativeName(const eString& name);
