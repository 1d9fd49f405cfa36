// The demo plant from water column to field voltage: two units on one conduit, unit 1 with its
// governor, exciter and stabilizer, unit 2 with its injector and deflector governor and exciter,
// through the stand-in's machines: at rest without an event, the road of a load rejection, and a
// trip instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "standin/standin.h"

using namespace zov::sim;

namespace {

const std::string kDemo = std::string(ZOV_SOURCE_DIR) + "/cases/demo.case";

struct Demo {
  Library lib{ZOV_LIBRARY};
  Case c = load_case(kDemo);
  Engine e;
  std::vector<std::pair<float, std::string>> messages; // (time, line) of each run-time message

  // The demo with its events replaced by `event` (none when empty).
  explicit Demo(const std::string &event) {
    c.events.clear();
    if (!event.empty()) {
      Event ev;
      ev.kind = event == "open" ? Event::OpenBreaker : Event::Trip;
      ev.time = 1.0f;
      ev.bus = 101;
      ev.id = "1";
      c.events.push_back(ev);
    }
    e.progress = [this](const std::string &l) {
      if (!l.empty()) messages.push_back({TIME, l});
    };
    e.confine = true;
    e.load(c, lib);
    DELT = 0.01f;
    attach_network(e);
    e.initialise();
  }
  const Instance &model(const std::string &name, int bus) { return e.instance(name, bus); }
  void until(float t, const std::function<void()> &f = {}) {
    while (TIME + 0.5f * DELT < t) {
      e.step();
      if (f) f();
    }
  }
  // Index of the first message containing every text, from `from` on; -1 when none.
  int find(const std::vector<std::string> &texts, int from = 0) const {
    for (int i = from; i < static_cast<int>(messages.size()); ++i) {
      bool all = true;
      for (const std::string &t : texts)
        all = all && messages[i].second.find(t) != std::string::npos;
      if (all) return i;
    }
    return -1;
  }
};

} // namespace

TEST(Demo, AtRestWithoutItsEvent) {
  Demo d("");
  // The models write some working cells for the first time in their first derivative step (the
  // limiters' idle gate inputs, a release timer started at 0 s); from then on every channel holds.
  d.e.step();
  const std::vector<float> start = d.e.channel_values();
  const std::vector<std::string> names = d.e.channel_names();
  std::vector<double> worst(start.size(), 0.0);
  d.until(20.0f, [&] {
    const std::vector<float> now = d.e.channel_values();
    for (size_t i = 0; i < now.size(); ++i)
      worst[i] = std::max(worst[i], std::fabs(double(now[i]) - start[i]) /
                                        std::max(1.0, std::fabs(double(start[i]))));
  });
  for (size_t i = 0; i < worst.size(); ++i) EXPECT_LT(worst[i], 1e-5) << names[i];
  EXPECT_TRUE(d.messages.empty());
  EXPECT_TRUE(d.e.violations.empty()) << d.e.violations.front();
}

TEST(Demo, LoadRejectionFollowsTheRoadOfTheEvent) {
  Demo d("open");
  const Instance &gov = d.model("ALSTOM_HPC640", 101);
  const Instance &plant = d.model("CH_RODUZ_U12", 0);
  const float gate0 = VAR(gov.L + 3);
  d.until(1.0f);
  EXPECT_TRUE(d.messages.empty());
  int substeps = 0;
  float first_substep = 0, last_substep = 0;
  double peak = 0, swing2 = 0, unit2 = 0;
  std::vector<float> servo; // the servo gate, second by second while it closes
  d.until(20.0f, [&] {
    peak = std::max(peak, double(SPEED(1)));
    unit2 = std::max(unit2, double(std::fabs(SPEED(2))));
    swing2 = std::max(swing2, double(std::fabs(PELEC(2) - 0.95f)));
    if (std::fmod(TIME + 0.005f, 1.0f) < 0.01f && TIME > 1.5f && TIME < 7.5f)
      servo.push_back(STATE(gov.K + 7));
    // A sub-stepped plant call leaves every flow and head derivative at 0.
    bool forced = true;
    for (int k = 0; k < 4; ++k) forced = forced && DSTATE(plant.K + k) == 0.0f;
    if (forced) {
      if (substeps++ == 0) first_substep = TIME;
      last_substep = TIME;
    }
  });
  // The messages in the order of the event, at their times.
  const int dist = d.find({"ALSTOM_HPC640", "modo disturbio", "activado"});
  const int blocked = d.find({"ALSTOM_HPC840", "PSS bloqueado"});
  const int off = d.find({"ALSTOM_HPC840", "PSS desactivado"});
  ASSERT_GE(dist, 0);
  ASSERT_GT(blocked, dist);
  ASSERT_GT(off, blocked);
  EXPECT_NEAR(d.messages[static_cast<size_t>(dist)].first, 1.01f, 1e-4);
  EXPECT_NEAR(d.messages[static_cast<size_t>(blocked)].first, 1.04f, 1e-4);
  EXPECT_NE(d.messages[static_cast<size_t>(dist)].second.find(" a los   1.010 s."),
            std::string::npos);
  // Unit 1's gate closes at its closing-rate limit, 0.1 pu/s, from its loaded opening.
  ASSERT_EQ(servo.size(), 6u);
  for (size_t i = 1; i < servo.size(); ++i) EXPECT_NEAR(servo[i - 1] - servo[i], 0.1f, 1e-3) << i;
  EXPECT_LT(VAR(gov.L + 3), 0.2f * gate0);
  // Its speed rises and settles; unit 2 runs on, its power disturbed through the shared water.
  EXPECT_GT(peak, 0.2);
  EXPECT_LT(peak, 0.5);
  EXPECT_LT(std::fabs(SPEED(1)), 0.01f);
  EXPECT_GT(NUMTRM(2), 0);
  EXPECT_LT(unit2, 0.005);
  EXPECT_GT(swing2, 0.05);
  EXPECT_GT(PELEC(2), 0.8f);
  // The plant sub-steps while unit 1's flow runs out, as its gate comes to the no-load opening.
  EXPECT_GT(substeps, 10);
  EXPECT_GT(first_substep, 6.0f);
  EXPECT_LT(last_substep, 10.0f);
  EXPECT_TRUE(d.e.violations.empty()) << d.e.violations.front();
}

TEST(Demo, TripInsteadOfTheLoadRejection) {
  Demo d("trip");
  const Instance &exc = d.model("ALSTOM_HPC840", 101);
  const Instance &pss = d.model("REIVAX_PSS2B", 101);
  const Instance &gov = d.model("ALSTOM_HPC640", 101);
  d.until(1.0f);
  d.e.step(); // the trip
  // What the exciter and the stabilizer own: derivatives and working cells.
  auto cells = [&] {
    std::vector<float> v;
    for (const Instance *i : {&exc, &pss}) {
      for (int k = 0; k < i->record->ns; ++k) v.push_back(DSTATE(i->K + k));
      for (int k = 0; k < i->record->nv; ++k)
        if (i != &exc || k != 8) v.push_back(VAR(i->L + k)); // VAR(L+8): the governor's request
    }
    return v;
  };
  const float efd = EFD(1), vothsg = VOTHSG(1);
  const std::vector<float> owned = cells();
  std::vector<float> pmech;
  d.until(10.0f, [&] { pmech.push_back(PMECH(1)); });
  EXPECT_LT(NUMTRM(1), 0);
  // The exciter and the stabilizer of the tripped unit are idle: they write nothing.
  EXPECT_EQ(EFD(1), efd);
  EXPECT_EQ(VOTHSG(1), vothsg);
  EXPECT_EQ(cells(), owned);
  EXPECT_EQ(d.find({"ALSTOM_HPC840"}), -1);
  // The governor zeroes its speed reference and closes the gate; the plant writes PMECH on.
  EXPECT_EQ(VAR(gov.L), 0.0f);
  EXPECT_LT(VAR(gov.L + 3), 0.1f);
  EXPECT_GT(pmech.front(), 0.5f);
  EXPECT_LT(pmech.back(), 0.0f); // the stopped unit's no-load loss
  EXPECT_NE(pmech[pmech.size() / 2], pmech.front());
  EXPECT_GT(NUMTRM(2), 0);
  EXPECT_TRUE(d.e.violations.empty()) << d.e.violations.front();
}
