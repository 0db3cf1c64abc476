/*
 * Moves messages between worlds in one process and keeps them until the receiver's tick.
 * MessageCollector::Send copies a message into the target's InboundQueue, whose DeleteAll later
 * recycles handled messages for the next copies. The base transport supplies just the open flag
 * and an empty name.
 */
#include "objects/MessageTransport.h"

#include "objects/NetMessage.h"
#include "ui/UIWindow.h"

InboundQueue::InboundQueue()
{
    mMessages.SetOwnsElements(1);
    mSpare.SetOwnsElements(1);
}

InboundQueue::~InboundQueue()
{
    mMessages.DeleteAll(1);
    mSpare.DeleteAll(1);
}

void InboundQueue::Append(NetMessage* message)
{
    mMessages.Add(message);
}

void InboundQueue::AppendCopy(const NetMessage& message)
{
    NetMessage* copy = nullptr;
    const int spare = mSpare.GetCount();
    // Assigning to a spare message reuses its payload buffer, which saves an allocation when the
    // new payload fits.
    if (spare > 0) {
        copy = mSpare.Get(spare - 1);
        mSpare.RemoveAt(spare - 1);
        *copy = message;
    } else {
        copy = new NetMessage(message);
    }
    mMessages.Add(copy);
}

void InboundQueue::DeleteAll()
{
    for (int i = 0; i < mMessages.GetCount(); ++i) {
        NetMessage* message = mMessages.Get(i);
        // With no spares yet and 40 handled messages, 32 are kept and 8 deleted.
        if (message && mSpare.GetCount() < kMaxSpare)
            mSpare.Add(message);
        else
            delete message;
    }
    // Each message now belongs to mSpare or is gone, so the array must drop its pointers without
    // deleting them.
    mMessages.Clear(0);
}

MessageTransport::~MessageTransport() = default;

int MessageTransport::Open(const char*)
{
    mOpen = 1;
    return 1;
}

void MessageTransport::Close()
{
    mOpen = 0;
}

const char* MessageTransport::GetName() const
{
    return "";
}

int MessageCollector::Connect(UIWindow* target)
{
    mTarget = target;
    mOpen = 1;
    return 1;
}

void MessageCollector::Close()
{
    mTarget = nullptr;
}

int MessageCollector::Send(const NetMessage* message, int)
{
    InboundQueue* queue = mTarget ? mTarget->GetInboundQueue() : nullptr;
    if (queue && message)
        queue->AppendCopy(*message);
    return 1;
}

int MessageCollector::Read(UIWindow*)
{
    // Send has already put the messages in the queue, so there is nothing to fetch.
    return 1;
}

int MessageCollector::Broadcast(const NetMessage*, int)
{
    return 1;
}
