// zovsim: the engine's activities on a case, from the command line.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "standin/standin.h"

namespace zov::sim {

namespace {

const char *kUsage =
    "usage: zovsim [--lib LIBRARY] [--utf8] COMMAND ...\n"
    "  describe MODEL            the parameter descriptions of a model (MODE 8)\n"
    "  docu CASE                 the parameter report of every model (MODE 5)\n"
    "  dyda CASE                 the data record of every model (MODE 6)\n"
    "  check CASE [--dt S]       the data check of every model\n"
    "  run CASE [--dt S] [--end S] [--out FILE.csv] [--every N] [--confine] [--midterm]\n"
    "                            initialise and simulate; channels to FILE.csv\n"
    "Report text goes to standard output, progress text to standard error, both as\n"
    "Windows-1252 bytes unless --utf8 is given.\n";

struct Options {
  std::string lib;
  bool utf8 = false;
  std::string command;
  std::string target;
  float dt = 0.01f;
  float end = 20.0f;
  std::string out;
  int every = 1;
  bool confine = false;
  bool midterm = false;
};

void put(FILE *f, const std::string &line, bool utf8) {
  const std::string s = (utf8 ? cp1252_to_utf8(line) : line) + "\n";
  std::fwrite(s.data(), 1, s.size(), f);
}

// A command line the program cannot take, or one asking for the usage: the usage is shown.
struct UsageError {
  std::string what;
  bool asked = false; // --help: the usage on standard output, exit 0
};

// The values of the options, once the command line is read: a bad one is refused as bad input,
// an empty one too.
struct Values {
  std::optional<std::string> dt, end, every;
};

float real_option(const std::string &text, const char *option) {
  float v = 0;
  const NumberFault f = read_real(text, v);
  if (f != NumberFault::None) throw InputError("", 0, number_message(f, false, text, option));
  return v;
}

int integer_option(const std::string &text, const char *option) {
  int v = 0;
  const NumberFault f = read_integer(text, v);
  if (f != NumberFault::None) throw InputError("", 0, number_message(f, true, text, option));
  return v;
}

std::string fmt(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// TIME is single precision and each step adds DELT to it, rounded. Far from 0 its spacing grows:
// where half of it exceeds a step, TIME + DELT == TIME and the run would go on with TIME frozen;
// before that, the rounded steps drift from DELT. A run is refused when TIME, stepped exactly as
// the run steps it, stops short of the end time or takes a step that is not DELT to within half
// a step: then TIME no longer counts the steps. A mid-term run's changes of time step (`delt`
// events) are taken where the run takes them, and a step of one that TIME cannot take is refused
// with the event's line. Returns, for each event, whether the run reaches it: an event is due in
// the step whose start plus half its step passes the event's time.
std::vector<bool> check_time_reaches(float dt, float end, const std::string &file = std::string(),
                                     const std::vector<Event> &events = {}) {
  float t = 0.0f;
  std::vector<bool> reached(events.size(), false);
  const Event *changed = nullptr; // the last change of time step taken
  while (t + 0.5f * dt < end) {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i].kind == Event::TimeStep && !reached[i] && events[i].time < t + 0.5f * dt) {
        reached[i] = true;
        changed = &events[i];
        dt = events[i].value;
      }
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i].kind != Event::TimeStep && events[i].time < t + 0.5f * dt) reached[i] = true;
    const float next = t + dt;
    const float taken = next - t; // exact
    if (next == t || !(std::fabs(taken - dt) <= 0.5f * dt))
      throw InputError(changed ? file : std::string(), changed ? changed->line : 0,
                       "TIME is single precision: from " + fmt(t) + " s a step of " + fmt(dt) +
                           " s " +
                           (next == t ? std::string("leaves it unchanged")
                                      : "moves it by " + fmt(taken) + " s") +
                           ", so the run cannot reach " + fmt(end) + " s; take a longer " +
                           (changed ? "time step" : "--dt") + " or a shorter --end");
    t = next;
  }
  return reached;
}

Options parse_args(int argc, char **argv, Values &values) {
  Options o;
  int i = 1;
  auto value = [&](const char *opt) -> const char * {
    if (i + 1 >= argc) throw UsageError{std::string(opt) + " needs a value"};
    return argv[++i];
  };
  std::vector<std::string> pos;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lib")
      o.lib = value("--lib");
    else if (a == "--utf8")
      o.utf8 = true;
    else if (a == "--dt")
      values.dt = value("--dt");
    else if (a == "--end")
      values.end = value("--end");
    else if (a == "--out")
      o.out = value("--out");
    else if (a == "--every")
      values.every = value("--every");
    else if (a == "--confine")
      o.confine = true;
    else if (a == "--midterm")
      o.midterm = true;
    else if (a == "-h" || a == "--help")
      throw UsageError{"", true};
    else if (!a.empty() && a[0] == '-')
      throw UsageError{"unknown option " + a};
    else
      pos.push_back(a);
  }
  if (pos.size() != 2) throw UsageError{"expected a command and its argument"};
  o.command = pos[0];
  o.target = pos[1];
  return o;
}

void take_values(Options &o, const Values &values) {
  if (values.dt) o.dt = real_option(*values.dt, "--dt");
  if (values.end) o.end = real_option(*values.end, "--end");
  if (values.every) o.every = integer_option(*values.every, "--every");
  if (!(o.dt > 0 && o.dt <= 1)) throw InputError("", 0, "--dt must lie in (0, 1] s");
  // The models' idle timers hold 9999 s, so a run stays below that time.
  if (!(o.end >= 0 && o.end < 9999)) throw InputError("", 0, "--end must lie in [0, 9999) s");
  if (o.every < 1) throw InputError("", 0, "--every must be at least 1");
}

int run_command(const Options &o) {
  const Library lib(o.lib.empty() ? default_library_path() : o.lib);
  if (o.command == "describe") {
    // An output entry has no operation code and no descriptions; it needs a loaded case.
    if (const OutputEntry *x = output_entry_named(o.target))
      throw InputError("", 0,
                       o.target + " is the output entry of " + x->model + ": describe " + x->model);
    const Routine r = lib.bind(o.target);
    if (!r) throw InputError("", 0, "unknown model " + o.target);
    std::vector<std::string> cons, icons;
    Engine::describe(r, cons, icons);
    for (size_t i = 0; i < cons.size(); ++i)
      put(stdout, "CON  " + std::to_string(i + 1) + "\t" + cons[i], o.utf8);
    for (size_t i = 0; i < icons.size(); ++i)
      put(stdout, "ICON " + std::to_string(i + 1) + "\t" + icons[i], o.utf8);
    return 0;
  }

  Case c = load_case(o.target);
  if (o.midterm) c.midterm = true;
  // A change of time step belongs to a mid-term run; an ordinary run keeps its --dt.
  if (o.command == "run" && !c.midterm)
    for (const Event &ev : c.events)
      if (ev.kind == Event::TimeStep)
        throw InputError(c.path, ev.line,
                         "event 'delt' changes the time step of a mid-term run only (add the "
                         "line 'midterm' or --midterm)");
  // TIME stepped as the run steps it, with a mid-term run's changes of step where it takes them.
  const std::vector<bool> reached =
      o.command == "run" ? check_time_reaches(o.dt, o.end, c.path, c.events) : std::vector<bool>();
  Engine e;
  e.report = [&](const std::string &l) { put(stdout, l, o.utf8); };
  e.progress = [&](const std::string &l) { put(stderr, l, o.utf8); };
  e.confine = o.confine;
  e.load(c, lib);
  DELT = o.dt;
  if (o.command == "check" || o.command == "run")
    for (const std::string &w : e.unit_warnings()) put(stderr, w, o.utf8);

  if (o.command == "docu" || o.command == "dyda" || o.command == "check") {
    const int mode = o.command == "docu" ? 5 : o.command == "dyda" ? 6 : 7;
    e.call_all(mode);
    return 0;
  }
  if (o.command != "run") throw InputError("", 0, "unknown command " + o.command);

  attach_network(e);
  for (size_t i = 0; i < c.events.size(); ++i)
    if (!reached[i])
      std::fprintf(stderr,
                   "%s:%d: event '%s' at %s s comes after the end of the run (%s s); not "
                   "applied\n",
                   c.path.c_str(), c.events[i].line, event_word(c.events[i].kind),
                   fmt(c.events[i].time).c_str(), fmt(o.end).c_str());
  std::unique_ptr<std::ofstream> csv;
  if (!o.out.empty()) {
    csv = std::make_unique<std::ofstream>(o.out, std::ios::binary);
    if (!*csv) throw InputError(o.out, 0, "cannot write the file");
  }
  auto row = [&]() {
    if (!csv) return;
    std::string line = fmt(TIME);
    for (float v : e.channel_values()) line += "," + fmt(v);
    *csv << line << "\n";
  };
  if (csv) {
    std::string head = "time";
    for (const std::string &n : e.channel_names()) head += "," + cp1252_to_utf8(n);
    *csv << head << "\n";
  }
  e.initialise();
  row();
  // Up to the end time as TIME counts it (check_time_reaches made sure that it does).
  for (long s = 1; TIME + 0.5f * DELT < o.end; ++s) {
    e.step();
    if (s % o.every == 0 || !(TIME + 0.5f * DELT < o.end)) row();
  }
  for (const std::string &v : e.violations) std::fprintf(stderr, "confinement: %s\n", v.c_str());
  return e.violations.empty() ? 0 : 3;
}

} // namespace

int zovsim_main(int argc, char **argv) {
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  Options o;
  Values values;
  try {
    o = parse_args(argc, argv, values);
  } catch (const UsageError &e) {
    if (e.asked) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!e.what.empty()) std::fprintf(stderr, "zovsim: %s\n", e.what.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    take_values(o, values);
    return run_command(o);
  } catch (const InputError &e) {
    std::string w = e.what();
    if (w.rfind(": ", 0) == 0) w = w.substr(2);
    std::fprintf(stderr, "zovsim: %s\n", w.c_str());
    return 1;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "zovsim: %s\n", e.what());
    return 1;
  }
}

} // namespace zov::sim
