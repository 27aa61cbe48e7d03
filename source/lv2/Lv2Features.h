#pragma once

// The data of a host feature by its URI, or null when the host does not offer it.

#include <lv2/core/lv2.h>

#include <cstring>

template <typename Data>
Data findLv2Feature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return static_cast<Data> ((*f)->data);
    return nullptr;
}
