#pragma once
// Box<T>: an owning pointer with value semantics. Copying a box copies the
// object. The copy and delete operations are captured when the box is made
// from a complete type, so records can hold boxes of types that are only
// declared where the record is (TypeDef inside a constraint and so on).

#include <memory>
#include <utility>

namespace tessar::syntax {

template <class T>
class Box {
public:
    Box() = default;
    Box(std::nullptr_t) {}

    template <class... A>
    static Box make(A&&... args) {
        return Box(new T(std::forward<A>(args)...));
    }
    static Box adopt(std::unique_ptr<T> p) { return Box(p.release()); }

    Box(const Box& o) : ops_(o.ops_) { p_ = o.p_ ? ops_->copy(o.p_) : nullptr; }
    Box(Box&& o) noexcept : p_(o.p_), ops_(o.ops_) { o.p_ = nullptr; }
    Box& operator=(const Box& o) {
        if (this != &o) {
            Box t(o);
            swap(t);
        }
        return *this;
    }
    Box& operator=(Box&& o) noexcept {
        Box t(std::move(o));
        swap(t);
        return *this;
    }
    ~Box() {
        if (p_) ops_->destroy(p_);
    }

    void swap(Box& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(ops_, o.ops_);
    }

    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_; }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_; }

private:
    struct Ops {
        T* (*copy)(const T*);
        void (*destroy)(T*);
    };
    static const Ops* ops_for() {
        static const Ops ops{[](const T* p) { return new T(*p); }, [](T* p) { delete p; }};
        return &ops;
    }
    explicit Box(T* p) : p_(p), ops_(ops_for()) {}

    T* p_ = nullptr;
    const Ops* ops_ = nullptr;
};

}  // namespace tessar::syntax
