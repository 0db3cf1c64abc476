#include "objects/MessageTransport.h"

#include "objects/NetMessage.h"
#include "ui/UIWindow.h"

InboundQueue::InboundQueue()
{
    mMessages.SetOwnsElements(1);
}

InboundQueue::~InboundQueue()
{
    mMessages.DeleteAll(1);
}

void InboundQueue::Append(NetMessage* message)
{
    mMessages.Add(message);
}

void InboundQueue::DeleteAll()
{
    mMessages.DeleteAll(0);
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
        queue->Append(new NetMessage(*message));
    return 1;
}

int MessageCollector::Read(UIWindow*)
{
    return 1;
}

int MessageCollector::Broadcast(const NetMessage*, int)
{
    return 1;
}
