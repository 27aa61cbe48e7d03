#pragma once

// The bundle's description in Turtle: manifest.ttl, dsp.ttl (the ports, written from the
// parameter table and its units, so they can never drift from the code) and ui.ttl. Written at
// build time into the folder that holds the plug-in's binary.

#include <string>

namespace Lv2Turtle
{
struct Identity
{
    std::string uri, name, vendor, website, email, binaryFile;
    int minorVersion = 0, microVersion = 0;
};

std::string manifest (const Identity&);
std::string plugin (const Identity&);
std::string ui (const Identity&);

// Writes the three files into `folder`; false if one could not be written.
bool writeBundle (const Identity&, const std::string& folder);
} // namespace Lv2Turtle
