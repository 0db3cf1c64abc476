#include "objects/MessageTransport.h"

#include "objects/NetMessage.h"
#include "ui/UIWindow.h"

InboundQueue::InboundQueue(UIWindow& world) : mWorld(world) {}

void InboundQueue::Append(NetMessage* message)
{
    mWorld.GetChildren().Add(message);
}

int InboundQueue::Count() const
{
    return mWorld.GetChildren().GetCount();
}

NetMessage* InboundQueue::Get(int index) const
{
    return static_cast<NetMessage*>(mWorld.GetChildren().GetAt(index));
}

void InboundQueue::DeleteAll()
{
    for (int i = 0; i < Count(); ++i) delete Get(i);
    mWorld.GetChildren().Clear(0);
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
    if (mTarget && message) InboundQueue(*mTarget).Append(new NetMessage(*message));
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
