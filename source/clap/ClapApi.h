#pragma once

// The CLAP C API the plug-in uses (the headers Debian ships with dpf-source, CLAP 1.1), plus the
// one extension they lack.

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>
#include <clap/plugin.h>

#include <cstdint>

// The tail extension of CLAP 1.1, missing from these headers: how long the output rings on after
// the input falls silent, in frames. Declared as CLAP publishes it.
static constexpr const char kClapExtTail[] = "clap.tail";

extern "C" {
typedef struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin_t* plugin);
} clap_plugin_tail_t;
}

namespace ClapIds
{
// The plug-in's CLAP identifier: hosts keep it in every session, so it never changes.
constexpr const char* kPluginId = "com.zuvotone.brume2";

// A parameter's CLAP id is its index in the product's order (0 to 64), as in every other format.
// The host's bypass is a parameter of its own, with an id far from those so that parameters
// added later keep counting up from 65: 'byps', the identifier the VST3's host bypass has.
constexpr uint32_t kHostBypassId = 0x62797073;
} // namespace ClapIds
