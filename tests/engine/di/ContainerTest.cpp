// The container as a composition root uses it: scene components found and
// handed their collaborators, singletons made once, entry points initialised
// before any starts, and everything disposed dependants first.
#include "engine/di/Container.h"

#include "engine/scene/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::di;
using ::testing::HasSubstr;

namespace {

// What happened to the objects the container made or found, in order.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
};

class IClock {
public:
    virtual ~IClock() = default;
};

// Logs its disposal and its destruction as separate lines, so that a test can tell the two stages
// apart. It writes to the journal even in its destructor, so the journal must outlive the
// container.
class Clock : public IClock, public IDisposable {
public:
    explicit Clock(Journal& journal) : _journal(journal) { _journal.Add("Clock made"); }
    ~Clock() override { _journal.Add("Clock gone"); }
    void Dispose() override { _journal.Add("Clock disposed"); }

private:
    Journal& _journal;
};

// A view of the scene: found by the container and handed the clock.
class Dial : public Component {
public:
    // Stands in for constructor injection: the scene makes the component, so its collaborators can
    // only come afterwards, through the callback given in BuildClockwork.
    void Construct(IClock& c, Journal& journal) {
        clock = &c;
        journal.Add("Dial constructed");
    }
    // Null until Construct has run.
    IClock* clock = nullptr;
};

// Needs both the clock and the dial in its constructor, so it cannot be made before either. It
// takes part in all three stages of life, and its references are public so that a test can compare
// addresses.
class Alarm : public IInitializable, public IStartable, public IDisposable {
public:
    Alarm(IClock& c, Dial& d, Journal& journal) : clock(c), dial(d), _journal(journal) { _journal.Add("Alarm made"); }
    ~Alarm() override { _journal.Add("Alarm gone"); }
    void Initialize() override { _journal.Add("Alarm initialized"); }
    void Start() override { _journal.Add("Alarm started"); }
    void Dispose() override { _journal.Add("Alarm disposed"); }
    IClock& clock;
    Dial& dial;

private:
    Journal& _journal;
};

// Depends on nothing but the journal, which lets it be made even where other registrations are
// broken; BuildErrorTest watches for its start.
class Chime : public IStartable {
public:
    explicit Chime(Journal& journal) : _journal(journal) { _journal.Add("Chime made"); }
    void Start() override { _journal.Add("Chime started"); }

private:
    Journal& _journal;
};

// Owns the world and the journal. The tests keep the container in a local variable, so it is gone
// before either of them.
class ContainerTest : public ::testing::Test {
protected:
    ContainerTest() {
        // On an inactive node: the container finds components wherever they are.
        Node& hidden = world.CreateNode("Hidden");
        hidden.SetActive(false);
        dial = &world.CreateNode("Dial", &hidden).AddComponent<Dial>();
    }
    // Entry points first and the clock last, so that order of making follows need, not the list.
    std::unique_ptr<Container> BuildClockwork() {
        ContainerBuilder builder(world);
        builder.RegisterInstance(journal);
        // The first type is the one to make; the others are its constructor's parameters, in their
        // order.
        builder.RegisterEntryPoint<Alarm, IClock, Dial, Journal>();
        builder.RegisterEntryPoint<Chime, Journal>();
        // The clock can be asked for as Clock and as IClock, and both must lead to one object.
        builder.Register<Clock, Journal>().As<IClock>();
        // Resolving the clock inside the callback is what makes the clock exist before the dial is
        // constructed.
        builder.RegisterComponentInHierarchy<Dial>(
            [](Dial& d, Container& c) { d.Construct(c.Resolve<IClock>(), c.Resolve<Journal>()); });
        return builder.Build();
    }

    World world;
    Journal journal;
    Dial* dial = nullptr;
};

TEST_F(ContainerTest, BuildInjectsTheSceneMakesEverySingletonOnceThenInitializesAllBeforeStartingAny) {
    auto c = BuildClockwork();
    // The alarm is listed first, yet it waits for the clock and the dial. The chime needs neither
    // and follows in list order. The alarm's Initialize comes before both starts.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Clock made", "Dial constructed", "Alarm made", "Chime made",
                                                       "Alarm initialized", "Alarm started", "Chime started"}));
    auto& clock = c->Resolve<Clock>();
    EXPECT_EQ(&c->Resolve<IClock>(), &clock) << "the interface is the same singleton";
    // The dial, the alarm and the two calls above have all asked for the clock by now, and it was
    // still made once.
    EXPECT_EQ(c->GetCreatedCount(typeid(Clock)), 1);
    EXPECT_EQ(&c->Resolve<Dial>(), dial) << "the scene's own component, not a copy";
    EXPECT_EQ(dial->clock, &clock);
    auto& alarm = c->Resolve<Alarm>();
    EXPECT_EQ(&alarm.clock, &clock);
    EXPECT_EQ(&alarm.dial, dial);
    EXPECT_EQ(&c->Resolve<Journal>(), &journal);
}

TEST_F(ContainerTest, EndDisposesDependantsFirstThenDestroysWhatItMadeAndLeavesTheRest) {
    auto c = BuildClockwork();
    // Drops the lines from building, so that only those of the teardown are compared.
    journal.lines.clear();
    // Teardown takes two passes, each in the reverse order of making: first every Dispose, then
    // the destructors. The alarm can therefore still use its clock while being disposed. The chime
    // logs neither stage and so does not appear.
    c.reset();
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"Alarm disposed", "Clock disposed", "Alarm gone", "Clock gone"}));
    // The dial sits under an inactive node and must still be found there.
    EXPECT_EQ(world.FindComponent<Dial>(true), dial) << "the scene owns its components";
}

// Never added to the scene.
class Bezel : public Component {};

struct Pong;
// Ping and Pong each need the other to exist first, so neither can be made.
struct Ping {
    explicit Ping(Pong&) {}
};
struct Pong {
    explicit Pong(Ping&) {}
};

// One faulty set of registrations, added to a builder that already holds the journal and the
// chime. Each text in says must occur somewhere in the error message.
struct BuildErrorCase {
    const char* name;
    std::function<void(ContainerBuilder&)> registrations;
    std::vector<std::string> says;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const BuildErrorCase& c, std::ostream* os) { *os << c.name; }

class BuildErrorTest : public ContainerTest, public ::testing::WithParamInterface<BuildErrorCase> {};

TEST_P(BuildErrorTest, IsAResolveErrorAndStartsNothing) {
    ContainerBuilder builder(world);
    builder.RegisterInstance(journal);
    // A sound entry point registered ahead of the faulty ones: if Build started anything before it
    // had resolved everything, this one would show it.
    builder.RegisterEntryPoint<Chime, Journal>();
    GetParam().registrations(builder);
    try {
        builder.Build();
        // Does not end the test, so the journal is checked in this case too.
        ADD_FAILURE() << "expected a ResolveError";
    } catch (const ResolveError& e) {
        for (const auto& s : GetParam().says) EXPECT_THAT(e.what(), HasSubstr(s));
    }
    // The chime may have been made before the error came up; only its start is ruled out.
    EXPECT_THAT(journal.lines, ::testing::Not(::testing::Contains("Chime started")));
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildErrorTest,
                         ::testing::Values(BuildErrorCase{"ComponentNotInTheScene",
                                                          [](ContainerBuilder& b) {
                                                              b.RegisterComponentInHierarchy<Bezel>();
                                                          },
                                                          {"expected a Bezel component in the scene, found none"}},
                                           BuildErrorCase{"NothingRegistered",
                                                          [](ContainerBuilder& b) {
                                                              // Registered without a callback, so that the alarm's
                                                              // clock is the only thing missing.
                                                              b.RegisterComponentInHierarchy<Dial>();
                                                              b.RegisterEntryPoint<Alarm, IClock, Dial, Journal>();
                                                          },
                                                          {"nothing registered as ", "IClock"}},
                                           BuildErrorCase{"RegisteredTwice",
                                                          [](ContainerBuilder& b) {
                                                              b.Register<Clock, Journal>().As<IClock>();
                                                              // Leaving out the interface does not avoid the
                                                              // clash, for the concrete type is already taken.
                                                              b.Register<Clock, Journal>();
                                                          },
                                                          {"registered twice: ", "Clock"}},
                                           BuildErrorCase{"Circular",
                                                          [](ContainerBuilder& b) {
                                                              b.Register<Ping, Pong>();
                                                              b.Register<Pong, Ping>();
                                                          },
                                                          {"circular dependency through ", "Ping"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
