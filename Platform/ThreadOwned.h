// ThreadOwned: an object of each thread, made at the thread's first use.
#pragma once

// The calling thread's T, made at its first use; null once the thread's exit has destroyed it:
// a process's exit handlers run after the exiting thread's own objects are gone, and may still
// ask (they then do without). The state outlives the object (trivially destroyed).
template <class T> T *ThreadOwned()
{
    enum State { kUnmade, kLive, kDestroyed };
    static thread_local State state = kUnmade;
    struct Owner {
        T object;
        Owner() { state = kLive; }
        ~Owner() { state = kDestroyed; }
    };
    if (state == kDestroyed)
        return nullptr;
    static thread_local Owner owner;
    return &owner.object;
}
