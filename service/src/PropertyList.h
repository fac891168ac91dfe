#pragma once
// Kept for the sources that name the header without its folder.
#include "service/PropertyList.h"
