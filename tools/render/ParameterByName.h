#pragma once

// A parameter found by its name in a hosted plug-in's list, as a host's search field finds it:
// the exact name first, then the name ignoring case; -1 when there is none.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

template <typename Parameter>
int findParameterByName (const std::vector<Parameter>& parameters, const std::string& name)
{
    const auto sameIgnoringCase = [&name] (const Parameter& parameter)
    {
        return parameter.name.size() == name.size()
            && std::equal (name.begin(), name.end(), parameter.name.begin(), [] (char x, char y)
                           { return std::tolower ((unsigned char) x) == std::tolower ((unsigned char) y); });
    };
    auto found = std::find_if (parameters.begin(), parameters.end(), [&name] (const Parameter& p) { return p.name == name; });
    if (found == parameters.end())
        found = std::find_if (parameters.begin(), parameters.end(), sameIgnoringCase);
    return found == parameters.end() ? -1 : (int) (found - parameters.begin());
}
