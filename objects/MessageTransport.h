#pragma once

#include <cstdint>

class NetMessage;
class UIWindow;

// A world's inbound queue. The worlds keep their queued messages in their window's own pointer
// array; this view is the one way in and out of it, so that the messages are always deleted as
// messages. The world handles the queue in its tick and then empties it with DeleteAll (also
// before the window is destroyed).
class InboundQueue {
public:
    explicit InboundQueue(UIWindow& world);

    // Takes ownership of message.
    void Append(NetMessage* message);
    int Count() const;
    NetMessage* Get(int index) const;
    // Deletes every queued message and empties the queue.
    void DeleteAll();

private:
    UIWindow& mWorld;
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
// queue, which the target handles in its own next tick. Without a target, sends are dropped.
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
