#pragma once

// Runs work on JUCE's message thread and waits for it: directly when called there, else through
// the message queue (the message thread must then be dispatching). JUCE's VST3 hosting creates an
// instance, restores its state and prepares it on the message thread only, so a render on another
// thread hands those steps over.

#include "RenderedPlugin.h"

#include <functional>
#include <memory>

void callOnMessageThread (const std::function<void()>& work);

// Deletes a plug-in on the message thread, where it was created.
struct DeleteOnMessageThread
{
    void operator() (RenderedPlugin* plugin) const;
};

using MessageThreadPlugin = std::unique_ptr<RenderedPlugin, DeleteOnMessageThread>;
