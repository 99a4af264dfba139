/*
 * Defines a stream as a wrapped subscribe function, with operators that build new streams out of
 * old ones. An operator captures a copy of its source and subscribes to it only when its own
 * stream is subscribed to. Values then pass down through the nested callbacks to the last
 * observer, while the returned Subscription holds the chain and ends it when disposed or
 * destroyed. Operators that count or remember make that state inside the subscribe function, so
 * each subscriber starts afresh.
 */
#pragma once
// The subscribing side of a stream and its operators. A stream is a
// function from an observer to a subscription; operators wrap it.
#include "engine/rx/Subscription.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine::rx {

// Either callback may be empty and is then skipped, so a subscriber can listen for values alone.
template <class T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void()> onCompleted;

    void OnNext(const T& v) const {
        if (onNext) onNext(v);
    }
    void OnCompleted() const {
        if (onCompleted) onCompleted();
    }
};

// The input side handed out by a relay: push values into it.
template <class T>
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void OnNext(const T& value) = 0;
};

template <class T>
class Observable {
public:
    using SubscribeFn = std::function<Subscription(Observer<T>)>;

    // A stream that never delivers and never completes.
    Observable() = default;
    // The function sits behind a shared pointer, so the copies that operators capture all share
    // one function object.
    explicit Observable(SubscribeFn fn) : _subscribe(std::make_shared<SubscribeFn>(std::move(fn))) {}

    // Without a subscribe function the observer is dropped and the caller gets an empty
    // subscription.
    Subscription Subscribe(Observer<T> observer) const {
        if (!_subscribe) return Subscription();
        return (*_subscribe)(std::move(observer));
    }
    Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onCompleted)});
    }

    // A stream that completes at once on subscription and delivers nothing.
    static Observable Empty() {
        return Observable([](Observer<T> o) {
            o.OnCompleted();
            return Subscription();
        });
    }
    static Observable Never() { return Observable(); }
    static Observable Return(T value) {
        // Both calls happen inside Subscribe, before the caller has a subscription to dispose.
        return Observable([value](Observer<T> o) {
            o.OnNext(value);
            o.OnCompleted();
            return Subscription();
        });
    }

    // The result type is decayed, so an f that returns a const reference still gives a stream of
    // plain values.
    template <class F, class R = std::decay_t<std::invoke_result_t<F, const T&>>>
    Observable<R> Select(F f) const {
        auto src = *this;
        return Observable<R>([src, f](Observer<R> o) {
            return src.Subscribe([f, o](const T& v) { o.OnNext(f(v)); }, [o] { o.OnCompleted(); });
        });
    }

    template <class F>
    Observable Where(F pred) const {
        auto src = *this;
        return Observable([src, pred](Observer<T> o) {
            return src.Subscribe(
                [pred, o](const T& v) {
                    if (pred(v)) o.OnNext(v);
                },
                [o] { o.OnCompleted(); });
        });
    }

    // Side effect before passing each value on.
    template <class F>
    Observable Do(F f) const {
        auto src = *this;
        return Observable([src, f](Observer<T> o) {
            return src.Subscribe(
                [f, o](const T& v) {
                    f(v);
                    o.OnNext(v);
                },
                [o] { o.OnCompleted(); });
        });
    }

    // Completes right after the last wanted value, or earlier if the source completes first. The
    // state is shared because the value callback must reach the upstream subscription, which is
    // stored only after Subscribe returns.
    Observable Take(int count) const {
        auto src = *this;
        return Observable([src, count](Observer<T> o) {
            if (count <= 0) {
                o.OnCompleted();
                return Subscription();
            }
            struct State {
                int left;
                Subscription upstream;
                bool done = false;
            };
            auto st = std::make_shared<State>(State{count, {}});
            st->upstream = src.Subscribe(
                [st, o](const T& v) {
                    if (st->done) return;
                    // Marked done before delivery, so a value pushed from inside the observer is
                    // ignored. With count 2, the first value leaves 1 and passes; the second
                    // leaves 0, is delivered, and then ends the stream.
                    if (--st->left <= 0) st->done = true;
                    o.OnNext(v);
                    if (st->done) {
                        st->upstream.Dispose();
                        o.OnCompleted();
                    }
                },
                [st, o] {
                    if (st->done) return;
                    st->done = true;
                    o.OnCompleted();
                });
            // A source that delivers during Subscribe can finish while upstream is still empty, so
            // the subscription stored since then is ended here.
            if (st->done) st->upstream.Dispose();
            return Subscription([st] {
                st->done = true;
                st->upstream.Dispose();
            });
        });
    }

    Observable Skip(int count) const {
        auto src = *this;
        return Observable([src, count](Observer<T> o) {
            // Shared, so that copies of the callback count together. With count 2, the values 5,
            // 6, 7 deliver only 7; a count of zero or less skips nothing.
            auto left = std::make_shared<int>(count);
            return src.Subscribe(
                [left, o](const T& v) {
                    if (*left > 0) {
                        --*left;
                        return;
                    }
                    o.OnNext(v);
                },
                [o] { o.OnCompleted(); });
        });
    }

    Observable DistinctUntilChanged() const {
        auto src = *this;
        return Observable([src](Observer<T> o) {
            // The empty optional means no value yet, so the first one passes whatever it is. The
            // values 1, 1, 2, 1 come out as 1, 2, 1.
            auto last = std::make_shared<std::optional<T>>();
            return src.Subscribe(
                [last, o](const T& v) {
                    if (*last && **last == v) return;
                    *last = v;
                    // Stored before delivery, so a value pushed from inside the observer is
                    // compared with this one.
                    o.OnNext(v);
                },
                [o] { o.OnCompleted(); });
        });
    }

    // Consecutive pairs (previous, current); the first value only primes.
    Observable<std::pair<T, T>> Pairwise() const {
        auto src = *this;
        return Observable<std::pair<T, T>>([src](Observer<std::pair<T, T>> o) {
            auto prev = std::make_shared<std::optional<T>>();
            return src.Subscribe(
                [prev, o](const T& v) {
                    // The values 1, 2, 3 give (1, 2) and (2, 3); a single value gives no pair.
                    if (*prev) o.OnNext({**prev, v});
                    *prev = v;
                },
                [o] { o.OnCompleted(); });
        });
    }

    Observable<Unit> AsUnit() const {
        return Select([](const T&) { return Unit{}; });
    }

    // Ends this stream (with completion) when `other` delivers its first value.
    template <class U>
    Observable TakeUntil(Observable<U> other) const {
        auto src = *this;
        return Observable([src, other](Observer<T> o) {
            struct State {
                Subscription up, stop;
                bool done = false;
            };
            auto st = std::make_shared<State>();
            // Runs for the stop signal and for the source's own completion; the done flag lets
            // only the first of them complete the observer.
            auto finish = [st, o] {
                if (st->done) return;
                st->done = true;
                st->up.Dispose();
                st->stop.Dispose();
                o.OnCompleted();
            };
            // Subscribed before the source, so a signal that fires at once keeps the source from
            // being subscribed at all. Only a value stops the stream: `other` completing without
            // one changes nothing.
            st->stop = other.Subscribe([finish](const U&) { finish(); });
            if (st->done) {
                // `other` fired during its own subscription, before `stop` was stored.
                st->stop.Dispose();
                return Subscription();
            }
            st->up = src.Subscribe(
                [st, o](const T& v) {
                    if (!st->done) o.OnNext(v);
                },
                finish);
            // Sets done before disposing, so ending the subscription by hand does not send a
            // completion through finish.
            return Subscription([st] {
                st->done = true;
                st->up.Dispose();
                st->stop.Dispose();
            });
        });
    }

    // True only when there is no subscribe function. Never().Where(...) is just as silent but
    // answers false, because the operator wraps it in a function.
    bool IsNever() const { return !_subscribe; }

private:
    std::shared_ptr<SubscribeFn> _subscribe;
};

// Passes values on as they arrive and completes once all sources have; an empty list completes at
// once.
template <class T>
Observable<T> Merge(std::vector<Observable<T>> sources) {
    return Observable<T>([sources](Observer<T> o) {
        if (sources.empty()) {
            o.OnCompleted();
            return Subscription();
        }
        // Set to the full count before the first subscription, so a source that completes
        // immediately cannot bring it to zero while others wait their turn.
        auto left = std::make_shared<size_t>(sources.size());
        auto bag = std::make_shared<SubscriptionBag>();
        for (auto& s : sources) {
            bag->Add(s.Subscribe([o](const T& v) { o.OnNext(v); },
                                 [left, o] {
                                     if (--*left == 0) o.OnCompleted();
                                 }));
        }
        return Subscription([bag] { bag->Dispose(); });
    });
}

template <class T>
Observable<T> Merge(Observable<T> a, Observable<T> b) {
    return Merge<T>(std::vector<Observable<T>>{std::move(a), std::move(b)});
}

}  // namespace engine::rx
