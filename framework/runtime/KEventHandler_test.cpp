// The event bus as its callers see it: matching by exact argument list, global and per-object
// tables, snapshot firing, delayed firing, the mismatched-list error and clearing.
#include "framework/runtime/KEventHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "tests/support/World.h"

namespace K7v {
namespace {

// Registers small lambdas with the static KEventHandler interface, fires events at them and
// compares what they appended to a list with the calls expected. Tests that only need to know who
// ran write tags to the shared calls vector through Recorder; those that need argument values
// mostly fill a local list. A delayed firing shows its effect only after world.Tick(). The tables
// are emptied before and after each test body, so one test's registrations cannot affect the next.
class EventHandlerTest : public ::testing::Test {
protected:
    // The tables are process-wide, and the handlers here capture the fixture. Mismatch reports
    // (on in debug builds) are switched on only where a test looks at them.
    EventHandlerTest() {
        KEventHandler::ResetTables();
        KEventHandler::SetReportMismatches(false);
    }
    // A destructor body runs before the members are destroyed, so the stored lambdas are dropped
    // while calls and world still exist. Restoring the build's default keeps the switch from
    // leaking into other suites of the same process.
    ~EventHandlerTest() override {
        KEventHandler::ResetTables();
        KEventHandler::SetReportMismatches(KEventHandler::ReportMismatchesByDefault);
    }

    // Built before the constructor body runs, so the world already exists when the tables are
    // first reset.
    yktest::World world;
    std::vector<std::string> calls;

    // The tag is captured by value because the returned lambda outlives this call. It takes no
    // parameters, so it belongs to the empty argument list and clashes with handlers such as one
    // taking an int.
    auto Recorder(std::string tag) {
        return [this, tag] { calls.push_back(tag); };
    }
};

TEST_F(EventHandlerTest, CallbacksRunInRegistrationOrderAndATwiceRegisteredOneRunsTwice) {
    auto shared = Recorder("a");
    KEventHandler::RegisterEvent("OnMainGameStart", shared);
    KEventHandler::RegisterEvent("OnMainGameStart", Recorder("b"));
    // Registering the same callable again adds a second registration instead of being ignored. One
    // firing therefore gives a, b, a, and the network firing gives the same three again, six in
    // total.
    KEventHandler::RegisterEvent("OnMainGameStart", shared);
    KEventHandler::ExecuteEvent("OnMainGameStart");
    KEventHandler::ExecuteNetworkEvent("OnMainGameStart");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "a", "b", "a"}));
}

TEST_F(EventHandlerTest, OnlyHandlersOfExactlyTheFiredArgumentListRun) {
    std::vector<std::string> seen;
    KEventHandler::RegisterEvent("Score", [&](int points) { seen.push_back("int " + std::to_string(points)); });
    KEventHandler::RegisterEvent("Named", [&](const std::string& name, float scale) {
        seen.push_back(name + " " + std::to_string(static_cast<int>(scale * 10)));
    });

    // Each row wraps its firing in a function because the static types at the call are what is
    // tested; a plain table of values would lose them.
    struct Case {
        const char* what;
        std::function<void()> fire;
        bool runs;
    };
    // Numbers are not converted to fit: 5L and 5.0f would turn into an int in an ordinary call,
    // yet they miss the int handler, and 0.5 is a double that misses the float one. Text is
    // looser, so the literal "x" reaches a handler of const std::string&.
    const std::vector<Case> cases = {
        {"no arguments", [] { KEventHandler::ExecuteEvent("Score"); }, false},
        {"one int", [] { KEventHandler::ExecuteEvent("Score", 5); }, true},
        {"an int variable",
         [] {
             // A const variable passed by name still counts as a plain int, so neither its const
             // nor its being an lvalue affects the match.
             const int n = 6;
             KEventHandler::ExecuteEvent("Score", n);
         },
         true},
        {"a long", [] { KEventHandler::ExecuteEvent("Score", 5L); }, false},
        {"a float", [] { KEventHandler::ExecuteEvent("Score", 5.0f); }, false},
        {"two ints", [] { KEventHandler::ExecuteEvent("Score", 5, 6); }, false},
        {"string and float", [] { KEventHandler::ExecuteEvent("Named", std::string("x"), 0.5f); }, true},
        {"text literal and float", [] { KEventHandler::ExecuteEvent("Named", "x", 0.5f); }, true},
        {"string and double", [] { KEventHandler::ExecuteEvent("Named", std::string("x"), 0.5); }, false},
        {"unknown name", [] { KEventHandler::ExecuteEvent("Nobody", 5); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        c.fire();
        EXPECT_EQ(seen.size(), c.runs ? 1u : 0u);
    }
    // The fixture has switched reporting off, so the rows with a mismatched list are as silent as
    // the unknown name.
    EXPECT_TRUE(world.Log().Lines().empty()) << "a skipped firing logs nothing";
}

TEST_F(EventHandlerTest, TextArgumentsMatchWhateverStringTypeFiresOrTakesThem) {
    // Literals, character pointers, views and strings are one argument type: text.
    std::vector<std::string> seen;
    KEventHandler::RegisterEvent("ByRef", [&](const std::string& s) { seen.push_back("ref " + s); });
    KEventHandler::RegisterEvent("ByValue", [&](std::string s) { seen.push_back("value " + s); });
    KEventHandler::RegisterEvent("ByPointer", [&](const char* s) { seen.push_back(std::string("pointer ") + s); });
    KEventHandler::RegisterEvent("ByView", [&](std::string_view s) { seen.push_back("view " + std::string(s)); });
    const std::string text = "s";
    const char* pointer = text.c_str();
    // The terminator sits at index 1 with more characters behind it, so the expected "b" shows
    // that an array is read up to its terminator, not over its full length of 4.
    char buffer[4] = {'b', '\0', 'x', 'x'};
    // Four handler types times five ways to pass text give 20 results, grouped by handler because
    // the name is the outer loop.
    for (const char* name : {"ByRef", "ByValue", "ByPointer", "ByView"}) {
        KEventHandler::ExecuteEvent(name, "lit");
        KEventHandler::ExecuteEvent(name, text);
        KEventHandler::ExecuteEvent(name, pointer);
        KEventHandler::ExecuteEvent(name, buffer);
        KEventHandler::ExecuteEvent(name, std::string_view("v"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ref lit",     "ref s",     "ref s",     "ref b",     "ref v",
                                              "value lit",   "value s",   "value s",   "value b",   "value v",
                                              "pointer lit", "pointer s", "pointer s", "pointer b", "pointer v",
                                              "view lit",    "view s",    "view s",    "view b",    "view v"}));
    seen.clear();
    // The cast gives the null pointer a character pointer type; a bare nullptr has a type of its
    // own and would not test text matching.
    KEventHandler::ExecuteEvent("ByRef", static_cast<const char*>(nullptr));
    EXPECT_EQ(seen, std::vector<std::string>{"ref "}) << "a null pointer reads as empty text";

    // A delayed firing keeps its own copy of the text, not the caller's buffer.
    seen.clear();
    {
        // The string is overwritten and then destroyed before the tick, so "ref delayed" can only
        // come from a copy made during the ExecuteDelayedEvent call.
        std::string scratch = "delayed";
        KEventHandler::ExecuteDelayedEvent("ByRef", scratch.c_str());
        scratch.assign(64, 'x');
    }
    world.Tick();
    EXPECT_EQ(seen, std::vector<std::string>{"ref delayed"});
}

TEST_F(EventHandlerTest, APointerToAMutableObjectReachesAHandlerOfAPointerToConst) {
    struct Item {
        int Value = 0;
    };
    std::vector<int> seen;
    KEventHandler::RegisterEvent("Shared", [&](std::shared_ptr<const Item> item) { seen.push_back(item->Value); });
    KEventHandler::RegisterEvent("Raw", [&](const Item* item, int n) { seen.push_back(item->Value + n); });
    auto item = std::make_shared<Item>(Item{4});
    KEventHandler::ExecuteEvent("Shared", item);
    KEventHandler::ExecuteEvent("Shared", std::shared_ptr<const Item>(item));
    KEventHandler::ExecuteEvent("Raw", item.get(), 10);
    // Both shared firings add 4, whether const was added by the match or already present; the raw
    // one adds 4 + 10 = 14.
    EXPECT_EQ(seen, (std::vector<int>{4, 4, 14}));

    // Taking const away is no match.
    KEventHandler::RegisterEvent("Mutable", [&](std::shared_ptr<Item> i) { seen.push_back(i->Value); });
    KEventHandler::ExecuteEvent("Mutable", std::shared_ptr<const Item>(item));
    // The count stays at the three results from above, so the handler that wants a mutable item
    // was skipped.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(EventHandlerTest, AMismatchedFiringIsReportedOncePerNameWhenReportingIsOn) {
    // No other test here uses these names, which matters because a name is reported only once.
    KEventHandler::RegisterEvent("Mismatch.Score", [](int) {});
    KEventHandler::RegisterEvent("Mismatch.Other", [](int) {});
    KEventHandler::SetReportMismatches(false);
    // A mismatch while reporting is off does not use up the name's one report: the same firing
    // below, with reporting on, still logs.
    KEventHandler::ExecuteEvent("Mismatch.Score", 1.5);
    EXPECT_TRUE(world.Log().Lines().empty());

    KEventHandler::SetReportMismatches(true);
    KEventHandler::ExecuteEvent("Mismatch.Score", 1.5);
    // A different wrong type under the same name adds no second warning.
    KEventHandler::ExecuteEvent("Mismatch.Score", 2L);
    KEventHandler::ExecuteEvent("Mismatch.Score", 3);
    engine::SceneObject* target = engine::CreateObject("Target");
    // The object's table shares the once-per-name rule with the global one, so the mismatched
    // firing on the target stays silent too.
    KEventHandler::RegisterEvent(target, "Mismatch.Score", [](int) {});
    KEventHandler::ExecuteEvent(target, "Mismatch.Score", 1.5);
    KEventHandler::ExecuteEvent("Mismatch.Other", std::string("x"));
    // With no handlers under the name there is no list to disagree with, hence no warning.
    KEventHandler::ExecuteEvent("Mismatch.Unknown", 1.5);
    // One warning for Mismatch.Score and one for Mismatch.Other; the checks below then pin down
    // the text of each.
    ASSERT_EQ(world.Log().Count(engine::LogLevel::Warning, "KEventHandler"), 2u);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Warning, "\"Mismatch.Score\" was fired with (double)"), 1u);
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Warning, "its handlers take (int)"), 2u);
    // The expected text stops after "std::" because the full spelling of the string type differs
    // between standard libraries.
    EXPECT_EQ(world.Log().Count(engine::LogLevel::Warning, "\"Mismatch.Other\" was fired with (std::"), 1u);
}

TEST_F(EventHandlerTest, SixArgumentsArePassedInOrder) {
    std::string got;
    KEventHandler::RegisterEvent("Six", [&](int a, float b, bool c, std::string d, char e, int64_t f) {
        // Each argument leaves its own mark, 1, 2, T, d, e and 6, so a swapped or dropped one
        // would change the result.
        got = std::to_string(a) + std::to_string(static_cast<int>(b)) + (c ? "T" : "F") + d + e + std::to_string(f);
    });
    KEventHandler::ExecuteEvent("Six", 1, 2.0f, true, std::string("d"), 'e', int64_t{6});
    EXPECT_EQ(got, "12Tde6");
}

TEST_F(EventHandlerTest, AHandlerOfAnotherArgumentListIsRefusedAndTheEntryKeepsItsHandlers) {
    KEventHandler::RegisterEvent("CloseWindow",
                                 [&](int button) { calls.push_back("button " + std::to_string(button)); });
    // A try block is used because the message is checked as well, which EXPECT_THROW cannot do.
    try {
        KEventHandler::RegisterEvent("CloseWindow", Recorder("plain"));
        FAIL() << "combining another argument list must raise";
    } catch (const KEventHandlerError& e) {
        EXPECT_STREQ(e.what(),
                     "KEventHandler.RegisterEvent error: the handlers of \"CloseWindow\" take another argument list.");
        // Code that catches std::runtime_error also catches this error.
        static_assert(std::is_base_of_v<std::runtime_error, KEventHandlerError>);
    }
    EXPECT_THROW(KEventHandler::RegisterEvent("CloseWindow", [](int, int) {}), KEventHandlerError);
    KEventHandler::ExecuteEvent("CloseWindow", 2);
    EXPECT_EQ(calls, std::vector<std::string>{"button 2"});
    // A count of 1 shows that neither refused handler was left behind in the entry.
    EXPECT_EQ(KEventHandler::GetDelegate("CloseWindow")->Count(), 1u);
}

TEST_F(EventHandlerTest, AnEmptiedEntryCallsNothingAndAcceptsAnyArgumentList) {
    KEventHandle only = KEventHandler::RegisterEvent("Tick", Recorder("plain"));
    // Removing the last handler removes the entry, and with it the argument list it was bound to.
    // That is why a float handler can be registered under this name below without an error.
    KEventHandler::UnregisterEvent("Tick", only);
    KEventHandler::ExecuteEvent("Tick");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(KEventHandler::GetDelegate("Tick"), nullptr);
    // The comparison prints as 1 or 0, which avoids depending on how a float is formatted.
    EXPECT_NO_THROW(KEventHandler::RegisterEvent("Tick", [&](float dt) { calls.push_back(std::to_string(dt > 0)); }));
    KEventHandler::ExecuteEvent("Tick", 0.5f);
    EXPECT_EQ(calls, std::vector<std::string>{"1"});
}

TEST_F(EventHandlerTest, UnregisteringOneRegistrationKeepsTheOthers) {
    KEventHandler::RegisterEvent("E", Recorder("a"));
    KEventHandle second = KEventHandler::RegisterEvent("E", Recorder("b"));
    KEventHandler::RegisterEvent("E", Recorder("c"));
    KEventHandler::UnregisterEvent("E", second);
    // A handle that was already used, or a name that has no entry, is ignored; the a and c
    // handlers are untouched.
    KEventHandler::UnregisterEvent("E", second);
    KEventHandler::UnregisterEvent("Unknown", second);
    KEventHandler::ExecuteEvent("E");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST_F(EventHandlerTest, UnregisteringANameDropsItsEntryAndALaterRegistrationStartsAfresh) {
    KEventHandler::RegisterEvent("OnMainGameStart", [](int) {});
    // Dropping by name works while a handler is still registered. The int list goes with the
    // entry, so the Recorder below, which takes no arguments, is accepted instead of raising.
    KEventHandler::UnregisterEvent("OnMainGameStart");
    KEventHandler::ExecuteEvent("OnMainGameStart", 1);
    EXPECT_EQ(KEventHandler::GetDelegate("OnMainGameStart"), nullptr);
    KEventHandler::RegisterEvent("OnMainGameStart", Recorder("fresh"));
    KEventHandler::ExecuteEvent("OnMainGameStart");
    EXPECT_EQ(calls, std::vector<std::string>{"fresh"});
}

TEST_F(EventHandlerTest, AFiringUsesTheHandlersItStartedWith) {
    // Declared ahead of the lambda that captures them by reference. It reads second only when
    // fired, by which time the later registration has filled it in.
    KEventHandle late;
    KEventHandle second;
    KEventHandler::RegisterEvent("Burst", [&] {
        calls.push_back("first");
        // The second handler still runs in this firing although it is removed here, and the one
        // added next does not, because the firing works from the handlers present when it began.
        KEventHandler::UnregisterEvent("Burst", second);
        late = KEventHandler::RegisterEvent("Burst", Recorder("late"));
    });
    second = KEventHandler::RegisterEvent("Burst", Recorder("second"));
    KEventHandler::ExecuteEvent("Burst");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    // Clears out the first handler and the late one, so the next part starts from an empty name.
    KEventHandler::UnregisterEvent("Burst");
    KEventHandler::RegisterEvent("Burst", [&] {
        calls.push_back("clears");
        // The handler removes the very entry it is being called from; the firing must keep its
        // handlers alive until it ends, and the next one still runs.
        KEventHandler::UnregisterEvent("Burst");
    });
    KEventHandler::RegisterEvent("Burst", Recorder("still runs"));
    KEventHandler::ExecuteEvent("Burst");
    EXPECT_EQ(calls, (std::vector<std::string>{"clears", "still runs"}));
}

TEST_F(EventHandlerTest, AFailingCallbackStopsTheFiringAndReachesTheFiringCode) {
    KEventHandler::RegisterEvent("Risky", Recorder("before"));
    KEventHandler::RegisterEvent("Risky", [] { throw std::runtime_error("handler failed"); });
    KEventHandler::RegisterEvent("Risky", Recorder("after"));
    // The exception passes through ExecuteEvent to the caller, so "before" has run and "after" is
    // never reached.
    EXPECT_THROW(KEventHandler::ExecuteEvent("Risky"), std::runtime_error);
    EXPECT_EQ(calls, std::vector<std::string>{"before"});
}

TEST_F(EventHandlerTest, PerObjectTablesAreSeparateFromEachOtherAndFromTheGlobalOne) {
    engine::SceneObject* box = engine::CreateObject("MessageBox");
    engine::SceneObject* other = engine::CreateObject("Other");
    KEventHandler::RegisterEvent(box, "CloseWindow",
                                 [&](int button) { calls.push_back("box " + std::to_string(button)); });
    KEventHandler::RegisterEvent("CloseWindow", [&](int) { calls.push_back("global"); });

    KEventHandler::ExecuteEvent(box, "CloseWindow", 1);
    KEventHandler::ExecuteEvent(other, "CloseWindow", 1);
    KEventHandler::ExecuteDelayedEvent(other, "CloseWindow", 1);
    world.Tick();
    EXPECT_EQ(calls, std::vector<std::string>{"box 1"});
    EXPECT_NE(KEventHandler::GetDelegate(box, "CloseWindow"), nullptr);
    // Neither the immediate nor the delayed firing leaves an entry behind for an object without
    // handlers.
    EXPECT_EQ(KEventHandler::GetDelegate(other, "CloseWindow"), nullptr);

    // A different object created after the first one has gone does not inherit its handlers.
    engine::DestroyImmediate(box);
    // The new object has the same name on purpose: handlers belong to the object itself, not to
    // what it is called.
    engine::SceneObject* next = engine::CreateObject("MessageBox");
    KEventHandler::ExecuteEvent(next, "CloseWindow", 3);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EventHandlerTest, PerObjectCallsWithoutATargetLogAndChangeNothing) {
    // The typed null selects the overloads that take a target.
    const engine::Object* none = nullptr;
    KEventHandler::RegisterEvent(none, "E", Recorder("x"));
    EXPECT_EQ(world.Log().Count("KEventHandler.RegisterEvent error: target object cannot be null."), 1u);
    KEventHandler::UnregisterEvent(none, "E", KEventHandle{1});
    KEventHandler::UnregisterEvent(none, "E");
    // Unregistering by handle and by name each log once, which makes two.
    EXPECT_EQ(world.Log().Count("KEventHandler.UnregisterEvent error: target object cannot be null."), 2u);
    KEventHandler::ExecuteEvent(none, "E");
    EXPECT_TRUE(calls.empty());
    // A registration without a target must not slip into the global table.
    EXPECT_EQ(KEventHandler::GetDelegate("E"), nullptr);
}

TEST_F(EventHandlerTest, PerObjectUnregisteringByHandleAndByName) {
    engine::SceneObject* target = engine::CreateObject("Target");
    KEventHandle a = KEventHandler::RegisterEvent(target, "E", Recorder("a"));
    KEventHandler::RegisterEvent(target, "E", Recorder("b"));
    KEventHandler::UnregisterEvent(target, "E", a);
    KEventHandler::ExecuteEvent(target, "E");
    KEventHandler::UnregisterEvent(target, "E");
    KEventHandler::ExecuteEvent(target, "E");
    // The first firing reaches only b, since a was removed by its handle; the second reaches
    // nobody, so b appears once.
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
}

TEST_F(EventHandlerTest, DelayedFiringLooksTheHandlersUpAtTheNextFrameStep) {
    // Fired before any handler exists, yet the one registered on the next line receives it, as the
    // lookup waits for the tick. The temporary string is gone by then, so its text has to be kept
    // with the firing.
    KEventHandler::ExecuteDelayedEvent("Later", std::string("captured"), 7);
    KEventHandler::RegisterEvent("Later", [&](const std::string& s, int n) { calls.push_back(s + std::to_string(n)); });
    EXPECT_TRUE(calls.empty());
    world.Tick();
    EXPECT_EQ(calls, std::vector<std::string>{"captured7"});
    // A further tick adds nothing, so a delayed firing happens once.
    world.Tick();
    EXPECT_EQ(calls.size(), 1u);

    engine::SceneObject* target = engine::CreateObject("Target");
    KEventHandler::ExecuteDelayedEvent(target, "Ping");
    KEventHandler::RegisterEvent(target, "Ping", Recorder("ping"));
    world.Tick();
    EXPECT_EQ(calls.back(), "ping");
}

TEST_F(EventHandlerTest, ClearTableDropsPerObjectHandlersKeepsGlobalOnesAndAnnouncesIt) {
    engine::SceneObject* target = engine::CreateObject("Target");
    KEventHandler::RegisterEvent(target, "E", Recorder("object"));
    KEventHandler::RegisterEvent("E", Recorder("global"));
    KEventHandler::RegisterEvent("OnEventHandlerClear", Recorder("cleared"));
    KEventHandler::ClearTable();
    // The announcement arrives during ClearTable itself, without a tick, and its handler sits in
    // the global table that survives the clearing.
    EXPECT_EQ(calls, std::vector<std::string>{"cleared"});
    KEventHandler::ExecuteEvent(target, "E");
    KEventHandler::ExecuteEvent("E");
    EXPECT_EQ(calls, (std::vector<std::string>{"cleared", "global"}));
}

}  // namespace
}  // namespace K7v
