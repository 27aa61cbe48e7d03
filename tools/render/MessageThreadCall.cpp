/*
 * Runs work on JUCE's message thread and waits for it; DeleteOnMessageThread sends each non-null
 * plug-in's delete through that same call.
 */
#include "MessageThreadCall.h"

#include <juce_events/juce_events.h>

void callOnMessageThread (const std::function<void()>& work)
{
    auto* manager = juce::MessageManager::getInstance();
    if (manager->isThisTheMessageThread())
    {
        work();
        return;
    }
    // The call waits until the lambda returns, so the address of work stays valid; the cast only
    // fits the void* parameter.
    manager->callFunctionOnMessageThread ([] (void* data) -> void*
                                         {
                                             (*static_cast<const std::function<void()>*> (data))();
                                             return nullptr;
                                         },
                                         const_cast<std::function<void()>*> (&work));
}

void DeleteOnMessageThread::operator() (RenderedPlugin* plugin) const
{
    if (plugin != nullptr)
        callOnMessageThread ([plugin] { delete plugin; });
}
