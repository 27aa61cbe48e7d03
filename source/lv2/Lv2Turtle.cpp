/*
 * Builds the bundle's three Turtle files as strings and writes them to disk. manifest() names the
 * plug-in and its UI and points to dsp.ttl and ui.ttl; plugin() writes dsp.ttl, with the audio
 * ports, one control port per entry of the parameter table (with its range, unit or toggle, and
 * scale points from ParameterPorts) and the host bypass; ui() writes ui.ttl. Every document starts
 * with the shared prefix block. writeBundle() is the one entry that touches files, and its file
 * names must stay the ones the manifest's rdfs:seeAlso links name.
 */
#include "Lv2Turtle.h"

#include "lv2/Lv2Ports.h"
#include "rules/ParameterPorts.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// Every prefix used by any of the three documents, declared once; a prefix a document does not use
// is harmless in Turtle.
const char* const kPrefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A decimal a Turtle reader takes as a number (never an integer literal, so every value reads
// back as the same float).
std::string number (float value)
{
    char text[48];
    // Nine significant digits are enough to print any float so that it reads back unchanged. For
    // example, 1.0f prints as "1" and becomes "1.0", -20.0f becomes "-20.0", and 0.5f stays "0.5".
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    std::string s (text);
    if (s.find_first_of (".e") == std::string::npos)
        s += ".0";
    return s;
}

// Escapes only the double quote and the backslash, so a name such as Gain "A" is written as "Gain
// \"A\"".
std::string quoted (const std::string& text)
{
    std::string s = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            s += '\\';
        s += c;
    }
    return s + "\"";
}

// A file name as a relative IRI: a space is no IRI character.
std::string relativeIri (const std::string& file)
{
    // Only spaces are escaped; for example, "My Plugin.so" becomes <My%20Plugin.so>, resolved
    // against the bundle folder.
    std::string s;
    for (char c : file)
        s += c == ' ' ? std::string ("%20") : std::string (1, c);
    return "<" + s + ">";
}

// Returns null for a toggle (and for any value the switch does not list), which makes
// controlPort() mark the port lv2:toggled instead of writing a unit.
const char* unitOf (ParameterPorts::Unit unit)
{
    switch (unit)
    {
        case ParameterPorts::Unit::milliseconds: return "units:ms";
        case ParameterPorts::Unit::percent:      return "units:pc";
        case ParameterPorts::Unit::decibels:     return "units:db";
        case ParameterPorts::Unit::toggle:       break;
    }
    return nullptr;
}

// Writes one port as a blank node with no trailing separator; plugin() puts " ,\n" between nodes
// and closes the list after the last one. The symbols in_l, in_r, out_l and out_r are what hosts
// store connections by.
void audioPort (std::ostream& out, uint32_t index, bool input, bool left)
{
    out << "    [\n"
        << "        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol \"" << (input ? "in_" : "out_") << (left ? "l" : "r") << "\" ;\n"
        << "        lv2:name \"" << (input ? "Input " : "Output ") << (left ? "Left" : "Right") << "\" ;\n"
        << "        lv2:designation " << (left ? "pg:left" : "pg:right") << " ;\n"
        << "        pg:group " << (input ? "<#input>" : "<#output>") << " ;\n";
    // A mono host may leave the right input unconnected: the left one then feeds both sides.
    if (input && ! left)
        out << "        lv2:portProperty lv2:connectionOptional ;\n";
    out << "    ]";
}

// `index` is the parameter's index in kParameterSpecs; its port index is shifted by
// Lv2Ports::portOf, so parameter 0 becomes port 4.
void controlPort (std::ostream& out, int index)
{
    const auto range = ParameterPorts::rangeOf (index);
    out << "    [\n"
        << "        a lv2:ControlPort , lv2:InputPort ;\n"
        << "        lv2:index " << Lv2Ports::portOf (index) << " ;\n"
        << "        lv2:symbol \"" << ParameterPorts::symbolOf (index) << "\" ;\n"
        << "        lv2:name " << quoted (kParameterSpecs[(size_t) index].name) << " ;\n"
        << "        lv2:default " << number (range.defaultValue) << " ;\n"
        << "        lv2:minimum " << number (range.minimum) << " ;\n"
        << "        lv2:maximum " << number (range.maximum) << " ;\n";
    // A port gets either a unit or the toggled property, never both.
    if (const char* unit = unitOf (range.unit))
        out << "        units:unit " << unit << " ;\n";
    else
        out << "        lv2:portProperty lv2:toggled ;\n";
    // With two points, for example, the output is "lv2:scalePoint [ … ] ,", then the second one
    // indented and ending in " ;". With no points nothing is written.
    const auto points = ParameterPorts::scalePointsOf (index);
    for (size_t i = 0; i < points.size(); ++i)
        out << (i == 0 ? "        lv2:scalePoint " : "            ") << "[ rdfs:label " << quoted (points[i].label)
            << " ; rdf:value " << number (points[i].value) << " ]" << (i + 1 < points.size() ? " ,\n" : " ;\n");
    out << "    ]";
}
} // namespace

namespace Lv2Turtle
{
// The plug-in and its UI share one binary. The UI's URI is the plug-in's URI followed by ":UI",
// which is the same string that plugin() and ui() write.
std::string manifest (const Identity& id)
{
    std::ostringstream out;
    out << kPrefixes
        << "<" << id.uri << ">\n"
        << "    a lv2:Plugin , lv2:SpatialPlugin ;\n"
        << "    lv2:binary " << relativeIri (id.binaryFile) << " ;\n"
        << "    rdfs:seeAlso <dsp.ttl> .\n\n"
        << "<" << id.uri << Lv2Ports::kUiSuffix << ">\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary " << relativeIri (id.binaryFile) << " ;\n"
        << "    rdfs:seeAlso <ui.ttl> .\n";
    return out.str();
}

// The ports must be written in the index order of Lv2Ports: the four audio ports, the parameters,
// and then "enabled". Only the enabled port's node ends with " ." to close the lv2:port list and
// the plug-in's description.
std::string plugin (const Identity& id)
{
    std::ostringstream out;
    // <#input> and <#output> are relative to dsp.ttl, and the audio ports refer to them through
    // pg:group.
    out << kPrefixes
        << "<#input> a pg:StereoGroup , pg:InputGroup ; lv2:symbol \"input\" ; rdfs:label \"Input\" .\n"
        << "<#output> a pg:StereoGroup , pg:OutputGroup ; lv2:symbol \"output\" ; rdfs:label \"Output\" .\n\n"
        << "<" << id.uri << ">\n"
        << "    a lv2:Plugin , lv2:SpatialPlugin , doap:Project ;\n"
        << "    doap:name " << quoted (id.name) << " ;\n"
        << "    doap:maintainer [\n"
        << "        foaf:name " << quoted (id.vendor) << " ;\n"
        << "        foaf:homepage <" << id.website << "> ;\n"
        << "        foaf:mbox <mailto:" << id.email << "> ;\n"
        << "    ] ;\n"
        << "    lv2:minorVersion " << id.minorVersion << " ;\n"
        << "    lv2:microVersion " << id.microVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufs:boundedBlockLength ;\n"
        << "    opts:supportedOption bufs:maxBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" << id.uri << Lv2Ports::kUiSuffix << "> ;\n"
        << "    pg:mainInput <#input> ;\n"
        << "    pg:mainOutput <#output> ;\n"
        << "    lv2:port\n";
    audioPort (out, Lv2Ports::kAudioInLeft, true, true);
    out << " ,\n";
    audioPort (out, Lv2Ports::kAudioInRight, true, false);
    out << " ,\n";
    audioPort (out, Lv2Ports::kAudioOutLeft, false, true);
    out << " ,\n";
    audioPort (out, Lv2Ports::kAudioOutRight, false, false);
    for (int index = 0; index < kNumParameters; ++index)
    {
        out << " ,\n";
        controlPort (out, index);
    }
    // The host's own bypass: the same 256-sample crossfade as the Bypass control.
    out << " ,\n"
        << "    [\n"
        << "        a lv2:ControlPort , lv2:InputPort ;\n"
        << "        lv2:index " << Lv2Ports::kEnabled << " ;\n"
        << "        lv2:symbol \"enabled\" ;\n"
        << "        lv2:name \"Enabled\" ;\n"
        << "        lv2:designation lv2:enabled ;\n"
        << "        lv2:default 1.0 ;\n"
        << "        lv2:minimum 0.0 ;\n"
        << "        lv2:maximum 1.0 ;\n"
        << "        lv2:portProperty lv2:toggled , lv2:connectionOptional ;\n"
        << "    ] .\n";
    return out.str();
}

// Instance-access is required because the UI reaches the running instance directly instead of
// through port messages alone.
std::string ui (const Identity& id)
{
    std::ostringstream out;
    out << kPrefixes
        << "<" << id.uri << Lv2Ports::kUiSuffix << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"
        << "    lv2:extensionData ui:idleInterface .\n";
    return out.str();
}

// The folder must already exist, since an ofstream does not create it. Files are truncated so that
// a rebuild replaces them.
bool writeBundle (const Identity& id, const std::string& folder)
{
    const std::pair<const char*, std::string> files[] = {
        { "manifest.ttl", manifest (id) }, { "dsp.ttl", plugin (id) }, { "ui.ttl", ui (id) } };
    for (const auto& [name, text] : files)
    {
        std::ofstream file (folder + "/" + name, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        // The stream is checked only after close(), so a failure while opening, writing or
        // flushing still gives false. Files written before the failure stay in place.
        if (! file)
            return false;
    }
    return true;
}
} // namespace Lv2Turtle
