#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "objects/NetMessage.h"

class UIWindow;

// A world's inbound queue: the owning array of the messages the transports append. The world
// handles them in order in its tick and then deletes them all; what is left when the queue is
// destroyed is deleted with it.
class InboundQueue {
public:
    static constexpr int kGrowBy = 20;
    // Handled messages kept for AppendCopy to fill again; more are deleted.
    static constexpr int kMaxSpare = 32;

    InboundQueue();
    ~InboundQueue();
    InboundQueue(const InboundQueue&) = delete;
    InboundQueue& operator=(const InboundQueue&) = delete;

    // Takes ownership of message.
    void Append(NetMessage* message);
    // Appends a copy of message, made in a message the queue has handled before when it has one.
    void AppendCopy(const NetMessage& message);
    int Count() const { return mMessages.GetCount(); }
    NetMessage* Get(int index) const { return mMessages.Get(index); }
    // Empties the queue: its messages are deleted or kept for AppendCopy, and no longer reachable.
    void DeleteAll();

private:
    PtrArrayOf<NetMessage> mMessages{kGrowBy};
    PtrArrayOf<NetMessage> mSpare{kGrowBy};
};

// A way to hand messages to one peer. Implementations: the in-process MessageCollector and the
// UDP transport.
class MessageTransport {
public:
    MessageTransport() = default;
    virtual ~MessageTransport();
    MessageTransport(const MessageTransport&) = delete;
    MessageTransport& operator=(const MessageTransport&) = delete;

    // Marks the transport open; answers 1.
    virtual int Open(const char* arg);
    virtual void Close();
    // Hands over a copy of message (the caller keeps its own); non-zero on success.
    virtual int Send(const NetMessage* message, int reliable) = 0;
    // Lets the transport deliver pending input to receiver before the receiver reads its queue.
    virtual int Read(UIWindow* receiver) = 0;
    virtual int Broadcast(const NetMessage* message, int portOffset) = 0;
    virtual int IsOpen() const { return mOpen; }
    // Base: the empty text.
    virtual const char* GetName() const;

protected:
    int32_t mOpen = 0;
};

// The in-process transport: every message sent is deep-copied onto the target world's inbound
// queue (UIWindow::GetInboundQueue), which the target handles in its own next tick. Without a
// target, or to a window without a queue, sends are dropped.
class MessageCollector : public MessageTransport {
public:
    MessageCollector() = default;

    // Target := target, open; answers 1. The target must outlive the connection (Close ends it).
    int Connect(UIWindow* target);
    // Drops the target; later sends are dropped.
    void Close() override;
    // Answers 1, also when the message was dropped for want of a target.
    int Send(const NetMessage* message, int reliable) override;
    int Read(UIWindow* receiver) override;
    int Broadcast(const NetMessage* message, int portOffset) override;

    UIWindow* GetTarget() const { return mTarget; }

private:
    UIWindow* mTarget = nullptr;
};
