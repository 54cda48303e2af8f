// The event tables: combining and removing handlers, look-ups and clearing.
#include "framework/runtime/KEventHandler.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "engine/core/ProcessReset.h"
#include "framework/utilities/KLogger.h"

namespace K7v {

namespace {

// Keyed by InstanceId. Being a function-local static, the map is built on first use, so code that
// registers during static initialisation in another source file still finds it constructed.
std::map<int64_t, KEventHandler::Table>& ObjectTables() {
    static std::map<int64_t, KEventHandler::Table> s_EventTable;
    return s_EventTable;
}

KEventHandler::Table& GlobalEvents() {
    static KEventHandler::Table s_GlobalEventTable;
    return s_GlobalEventTable;
}

// Combine increments before use, so the first handle is 1 and 0 stays free for the empty
// KEventHandle. All tables share the counter.
uint64_t s_nextHandle = 0;

// Names already reported for a mismatched firing.
std::set<std::string, std::less<>>& ReportedNames() {
    static std::set<std::string, std::less<>> s_reported;
    return s_reported;
}

// Handlers are callbacks into whoever registered them, which a new run no longer has; nor has it
// reported any mismatch yet.
const bool s_resetRegistered = engine::ProcessReset::Register("K7v::KEventHandler tables", [] {
    ObjectTables().clear();
    GlobalEvents().clear();
    ReportedNames().clear();
    // Handles count from 1 again, which cannot mix up registrations because both kinds of table
    // were emptied just above.
    s_nextHandle = 0;
    KEventHandler::SetReportMismatches(KEventHandler::ReportMismatchesByDefault);
});

// "(int, std::string)" for KSignature<int, std::string>.
std::string ArgumentList(std::type_index signature) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. On failure the
    // raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(signature.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string text = status == 0 && demangled ? demangled.get() : signature.name();
    // For "K7v::detail::KSignature<int>", 28 characters, dropping the 24 of the wrapper and the
    // closing bracket leaves "int".
    const std::string_view wrapper = "K7v::detail::KSignature<";
    if (text.starts_with(wrapper) && text.ends_with('>'))
        text = text.substr(wrapper.size(), text.size() - wrapper.size() - 1);
    // The demangler puts a space between closing brackets, so a list ending in a string keeps a
    // trailing space once the wrapper is cut; the loop below trims it.
    const std::string_view longString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (size_t at = text.find(longString); at != std::string::npos; at = text.find(longString, at))
        text.replace(at, longString.size(), "std::string");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return "(" + text + ")";
}

constexpr std::string_view HandlerClearEvent = "OnEventHandlerClear";

}  // namespace

KEventHandler::Table& KEventHandler::GlobalTable() {
    return GlobalEvents();
}

// Map nodes do not move, so the returned pointer survives the adding of other targets, but not a
// clearing of the tables.
KEventHandler::Table* KEventHandler::ObjectTablePtr(int64_t target, bool create) {
    auto& tables = ObjectTables();
    auto it = tables.find(target);
    if (it != tables.end()) return &it->second;
    if (!create) return nullptr;
    return &tables.emplace(target, Table{}).first->second;
}

KEventHandle KEventHandler::Combine(Table& table, std::string_view eventName, NewEntry entry) {
    auto it = table.find(eventName);
    const KEventDelegate* current = it != table.end() ? it->second.get() : nullptr;
    const bool holdsHandlers = current && !current->Empty();
    // Checked before anything changes, so a throw leaves the table and the handle counter as they
    // were. An emptied entry has no signature to defend and accepts a new argument list.
    if (holdsHandlers && current->Signature() != entry.Signature)
        throw KEventHandlerError("KEventHandler.RegisterEvent error: the handlers of \"" + std::string(eventName) +
                                 "\" take another argument list.");
    // With callbacks 1 and 2 registered, the next one yields a new list 1, 2, 3, while a running
    // firing still walks the old 1, 2.
    auto next = std::make_shared<KEventDelegate>();
    if (holdsHandlers) next->_entries = current->_entries;
    next->_signature = entry.Signature;
    const KEventHandle handle{++s_nextHandle};
    next->_entries.push_back(KEventDelegate::Entry{handle.Value, std::move(entry.Callback)});
    if (it != table.end())
        it->second = std::move(next);
    else
        table.emplace(std::string(eventName), std::move(next));
    return handle;
}

// Ids are unique, so at most one entry matches; an empty or already removed handle changes
// nothing.
void KEventHandler::RemoveFrom(Table& table, std::string_view eventName, KEventHandle handle) {
    auto it = table.find(eventName);
    if (it == table.end() || !it->second) return;
    const auto& entries = it->second->_entries;
    // The decrement sits in the test because the index is unsigned: three entries are visited as
    // 2, 1, 0.
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].Id != handle.Value) continue;
        if (entries.size() == 1) {
            it->second = nullptr;
            return;
        }
        auto next = std::make_shared<KEventDelegate>(*it->second);
        next->_entries.erase(next->_entries.begin() + static_cast<std::ptrdiff_t>(i));
        // This may free the old list that entries refers to, so the method must return without
        // touching it again.
        it->second = std::move(next);
        return;
    }
}

void KEventHandler::UnregisterEvent(std::string_view eventName, KEventHandle handle) {
    RemoveFrom(GlobalTable(), eventName, handle);
}

void KEventHandler::UnregisterEvent(const engine::Object* obj, std::string_view eventName, KEventHandle handle) {
    if (!obj) {
        LogNullTarget("UnregisterEvent");
        return;
    }
    // Passing false keeps a removal from creating a table for a target that never had one.
    if (Table* table = ObjectTablePtr(obj->InstanceId(), false)) RemoveFrom(*table, eventName, handle);
}

void KEventHandler::UnregisterEvent(std::string_view eventName) {
    auto& table = GlobalTable();
    auto it = table.find(eventName);
    if (it != table.end()) table.erase(it);
}

void KEventHandler::UnregisterEvent(const engine::Object* obj, std::string_view eventName) {
    if (!obj) {
        LogNullTarget("UnregisterEvent");
        return;
    }
    Table* table = ObjectTablePtr(obj->InstanceId(), false);
    if (!table) return;
    auto it = table->find(eventName);
    if (it != table->end()) table->erase(it);
}

KEventDelegatePtr KEventHandler::GetDelegate(std::string_view eventName) {
    const auto& table = GlobalTable();
    auto it = table.find(eventName);
    return it != table.end() ? it->second : nullptr;
}

KEventDelegatePtr KEventHandler::GetDelegate(const engine::Object* obj, std::string_view eventName) {
    return obj ? FindOnTarget(obj->InstanceId(), eventName) : nullptr;
}

// Takes the id, not the object, so a delayed firing can look up its target without dereferencing
// it.
KEventDelegatePtr KEventHandler::FindOnTarget(int64_t target, std::string_view eventName) {
    const Table* table = ObjectTablePtr(target, false);
    if (!table) return nullptr;
    auto it = table->find(eventName);
    return it != table->end() ? it->second : nullptr;
}

void KEventHandler::ClearTable() {
    // Cleared before the event fires, so per-object handlers registered by its callbacks are kept.
    ObjectTables().clear();
    ExecuteEvent(HandlerClearEvent);
}

// The handle counter runs on, so a handle from before the reset cannot match a later registration.
void KEventHandler::ResetTables() {
    ObjectTables().clear();
    GlobalTable().clear();
    ReportedNames().clear();
}

void KEventHandler::ReportMismatch(std::string_view eventName, std::type_index fired, std::type_index taken) {
    // The set holds bare names, so a mismatch reported for one target also silences that name on
    // other targets and in the global table.
    if (!ReportedNames().emplace(eventName).second) return;
    KLogger::WriteWarning("KEventHandler: \"" + std::string(eventName) + "\" was fired with " + ArgumentList(fired) +
                          " but its handlers take " + ArgumentList(taken) + "; they were not called.");
}

void KEventHandler::LogNullTarget(std::string_view operation) {
    KLogger::Write("KEventHandler." + std::string(operation) + " error: target object cannot be null.");
}

}  // namespace K7v
