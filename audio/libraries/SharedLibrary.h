// Run-time binding of a shared library: an RAII dlopen handle, and the
// process-wide record of one bound library (its file, loaded flag and table
// of entry points) that the encoder bindings are built from.
//
// Thread safety: a binding is loaded and unloaded on the thread that creates
// and destroys components (at start-up, at exit, or by a component's
// constructor or destructor), never while a writer is running; the loaded flag
// itself may be read from any thread.
#pragma once

#include <atomic>
#include <string>
#include <utility>

// One reference to a library opened with dlopen (RTLD_NOW | RTLD_LOCAL), so
// that every symbol is bound at once and none leaks into the global scope.
class TSharedLibrary {
public:
    TSharedLibrary() = default;
    // Opens `file` with the platform's library search; check `Loaded()`.
    // With `keepMapped` the library stays in the process after Close
    // (RTLD_NODELETE): for libraries whose own dependencies cannot be unloaded
    // safely once a thread has used them.
    explicit TSharedLibrary(const std::string& file, bool keepMapped = false);
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;
    TSharedLibrary(TSharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    TSharedLibrary& operator=(TSharedLibrary&& other) noexcept;
    ~TSharedLibrary() { Close(); }

    bool Loaded() const noexcept { return handle_ != nullptr; }
    void* Symbol(const char* name) const noexcept;
    // Sets `entry` to the exported function `name`; returns whether it exists.
    template <class Function>
    bool Resolve(Function& entry, const char* name) const noexcept {
        entry = reinterpret_cast<Function>(Symbol(name));
        return entry != nullptr;
    }
    void Close() noexcept;

private:
    void* handle_ = nullptr;
};

// A library bound by file name, with the entry points of `Api` resolved by
// name. A library that opens but lacks one of them counts as not loaded.
// `Resolver` is a function `bool(const TSharedLibrary&, Api&)` that fills the
// table and reports whether every entry point was found.
template <class Api>
class TLibraryBinding {
public:
    using Resolver = bool (*)(const TSharedLibrary&, Api&);

    TLibraryBinding(std::string file, Resolver resolver, bool keepMapped = false)
        : file_(std::move(file)), resolver_(resolver), keepMapped_(keepMapped) {}
    TLibraryBinding(const TLibraryBinding&) = delete;
    TLibraryBinding& operator=(const TLibraryBinding&) = delete;

    // Does nothing while loaded; otherwise opens the file and resolves the
    // table. On any failure the binding stays unloaded with an empty table.
    void Load() {
        if (Loaded()) return;
        TSharedLibrary library(file_, keepMapped_);
        Api api{};
        if (!library.Loaded() || !resolver_(library, api)) return;
        library_ = std::move(library);
        api_ = api;
        loaded_.store(true, std::memory_order_release);
    }
    void Unload() noexcept {
        loaded_.store(false, std::memory_order_release);
        api_ = Api{};
        library_.Close();
    }
    bool Loaded() const noexcept { return loaded_.load(std::memory_order_acquire); }
    const Api& Entries() const noexcept { return api_; }

    // The file that `Load` opens; a binding can be pointed at another file
    // (a test does so to see a missing library reported). Unloads first.
    const std::string& File() const noexcept { return file_; }
    void SetFile(std::string file) {
        Unload();
        file_ = std::move(file);
    }
    // The text a component raises when it finds this library not loaded.
    std::string NotLoadedMessage() const { return file_ + " library could not be loaded."; }

private:
    std::string file_;
    Resolver resolver_;
    bool keepMapped_;
    TSharedLibrary library_;
    Api api_{};
    std::atomic<bool> loaded_{false};
};

// Declares a table member per entry point, typed from the library's header:
//   struct TFooApi { LORVANE_ENTRY_POINTS(FOO_ENTRY_POINTS) };
#define LORVANE_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
// Resolves a table member per entry point by its exported name; `ok` ends
// false when any is missing.
#define LORVANE_RESOLVE_ENTRY(name) ok = library.Resolve(api.name, #name) && ok;
// Defines `bool resolver(const TSharedLibrary&, Api&)`, a binding's resolver
// of every entry point that ENTRY_POINTS lists.
#define LORVANE_DEFINE_RESOLVER(resolver, Api, ENTRY_POINTS)     \
    bool resolver(const TSharedLibrary& library, Api& api) { \
        bool ok = true;                                          \
        ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)                      \
        return ok;                                               \
    }
