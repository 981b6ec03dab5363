#pragma once
// `TSingleton`: base of the process-wide service objects. `GetInstance<T>()` returns the one
// instance of exactly T (a derived class has its own, separate from its parent's), creating it and
// running its `Init` on the first call. The registry owns the instances; `FreeInstance` destroys one
// early (running `Finalyze`; a later `GetInstance` makes a fresh one), and at the end of the process
// (or `FinalizeAll`) the rest are destroyed from the last created to the first, each running `Finalyze`.
// `TSingletonOf<T>` adds the short form `T::GetInstance()`. A derived class needs a default constructor
// that TSingleton can call: public, or private with `friend class cvp::TSingleton;`.
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace cvp {

class TSingleton {
public:
    virtual ~TSingleton() = default;
    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

    template <class T>
    static T& GetInstance() {
        static_assert(std::is_base_of_v<TSingleton, T>, "T must derive from TSingleton");
        return static_cast<T&>(Obtain(typeid(T), []() -> TSingleton* { return new T(); }));
    }

    // Destroys the registered instance of exactly T when there is one.
    template <class T>
    static void FreeInstance() {
        Release(typeid(T));
    }

    // Whether exactly T has a registered instance.
    template <class T>
    static bool HasInstance() {
        return Registered(typeid(T));
    }

    // Destroys every instance, last created first; what the end of the process does.
    static void FinalizeAll();

protected:
    TSingleton() = default;
    // Set-up of the derived class; runs once, right after construction.
    virtual void Init() {}
    // Tear-down of the derived class; runs once, before the instance is destroyed.
    virtual void Finalyze() {}

private:
    using TCreate = TSingleton* (*)();
    static TSingleton& Obtain(const std::type_info& type, TCreate create);
    static void Release(const std::type_info& type);
    static bool Registered(const std::type_info& type);
    friend class TSingletonRegistry;
};

// `class TOstrand : public TSingletonOf<TOstrand>` gives `TOstrand::GetInstance()`.
// A class derived from a singleton names its parent: `TSingletonOf<TChild, TOstrand>`.
template <class T, class Base = TSingleton>
class TSingletonOf : public Base {
public:
    static T& GetInstance() { return TSingleton::GetInstance<T>(); }

protected:
    TSingletonOf() = default;
};

}  // namespace cvp
