#pragma once

// The data of a feature a host offers by its URI, null when it offers none.

#include <lv2/core/lv2.h>

#include <cstring>

template <typename Data>
Data featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return static_cast<Data> ((*f)->data);
    return nullptr;
}
