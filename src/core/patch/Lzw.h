#pragma once

// The patch stream's codec and its file streaming together. The codec alone (byte spans and
// byte sources, no files) is core/patch/LzwCodec.h.
#include "core/patch/LzwCodec.h"
#include "core/patch/LzwStream.h"
