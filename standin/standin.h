// The stand-in engine: our test and demo bench in place of the transient-stability engine. It
// owns every engine array, sized from the case it loads, assigns each model its slot, binds the
// model routines by their exported names and calls them in the engine's order.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"

#if defined(_WIN32)
#define ZOV_CALLCONV __stdcall
#else
#define ZOV_CALLCONV
#endif

namespace zov::sim {

// A bad input: the file and line it was found at, and what is wrong.
struct InputError : std::runtime_error {
  InputError(const std::string &file, int line, const std::string &what);
};

struct Bus {
  int number = 0;
  std::string name; // up to 12 characters (CP1252 bytes)
  float basekv = 0; // kV
  int code = 2;     // bus type code
  // The voltage and frequency deviation of a bus without a machine (the models read them through
  // VOLT_P and BSFREQ); a machine's terminal bus takes the machine's voltage instead, and a
  // dynamic machine's its frequency too.
  float v = 0;     // pu
  float angle = 0; // degrees
  float f = 0;     // frequency deviation, pu
  int line = 0;    // its line in the case file
};

// A machine of the case: its operating point and, optionally, its dynamic data.
struct Machine {
  int bus = 0;
  std::string id;    // up to 2 characters
  float mbase = 100; // MVA
  float p = 0;       // MW
  float q = 0;       // Mvar
  float v = 1;       // terminal voltage, pu
  float angle = 0;   // terminal voltage angle, degrees
  int status = 1;    // MCSTAT_P
  float ifd = 1;     // field current XADIFD of a machine without dynamics
  // One-axis machine behind an external reactance (used when `dynamic` is set).
  bool dynamic = false;
  float H = 3, D = 0, Xd = 1, Xq = 0.6f, Xdp = 0.3f, Tdop = 5, Xe = 0.1f;
  float vinf = -1; // infinite-bus voltage; < 0: take it from the operating point
  int line = 0;    // its line in the case file
};

// One model's dynamic data as the models write it in their data records.
struct Record {
  std::string model;  // model name
  bool plant = false; // "USRMSC" record of a hydraulic plant model
  int bus = 0;        // machine-bound: the machine's bus number
  std::string id;     // machine-bound: the machine identifier
  int instance = 0;   // plant: the instance number
  int type = 0;       // model type code
  int ni = 0, nc = 0, ns = 0, nv = 0;
  std::vector<int> icon;
  std::vector<float> con;
  std::vector<std::string> chricn; // plant: per ICON position, the unit's machine identifier
  std::string file;
  int line = 0;
  std::vector<int> unit_lines; // plant, as read: the line of each unit
  // As read: values that disagree with the record's counts (or an ICON that is no integer), and
  // where. The engine reports it once the counts are found to be the model's.
  std::string fault;
  int fault_line = 0;
};

// An event of a run, at a time.
struct Event {
  enum Kind {
    OpenBreaker,
    Trip,
    StepVref,
    StepGref,
    StepVinf,
    Fault,
    StepEfd,
    StepPmech,
    StepBusVoltage,   // a bus's voltage magnitude stepped by `value` (bus only)
    StepBusFrequency, // a bus's frequency deviation stepped by `value` (bus only)
    TimeStep,         // a mid-term run's time step changed to `value` (no bus)
  };
  Kind kind = OpenBreaker;
  float time = 0;
  int bus = 0;
  std::string id;
  float value = 0;    // the step, or the fault reactance
  float duration = 0; // fault duration
  int line = 0;
};

struct Case {
  std::string path;
  float sbase = 100;
  float freq = 50;
  std::vector<Bus> buses;
  std::vector<Machine> machines;
  std::vector<Record> records;
  std::vector<Event> events;
  bool midterm = false; // a mid-term run (MIDTRM 1)
  int insitr = 0;       // INSITR of the run
};

// Why a text is not a number the models can take. Reals are single precision and finite ("d" or
// "D" may mark the exponent, as the records write it); integers fit an int.
enum class NumberFault { None, NotANumber, NotFinite, OutOfRange };
NumberFault read_real(const std::string &text, float &v);
NumberFault read_integer(const std::string &text, int &v);
// The message of a fault, naming the text found and, when given, what it stands for.
std::string number_message(NumberFault f, bool integer, const std::string &text,
                           const std::string &what);

// The word a case line names an event by ("open", "trip", ..., "delt").
const char *event_word(Event::Kind kind);

// Reads a case file (network, dynamic data records, events).
Case load_case(const std::string &path);
// The machine of a case at a bus with an identifier, 1-based (0 when there is none). Blanks
// around an identifier are not significant: the engine's fixed-width identifiers are padded.
int find_machine(const Case &c, int bus, const std::string &id);
// Reads dynamic data records (free format, each ended by "/") from a text.
std::vector<Record> parse_records(const std::string &text, const std::string &file,
                                  int first_line = 1);

using Routine = void(ZOV_CALLCONV *)(const int *, const int *);

// A model's second entry point that the engine calls: an output entry, called without an
// operation code (MODE as it is) after the model's output step in a mid-term run. It is not a
// model: no record names it.
struct OutputEntry {
  const char *entry, *model;
};
const OutputEntry *output_entry_named(const std::string &entry); // null when none is
const OutputEntry *output_entry_of(const std::string &model);    // null when it has none

// The model library, loaded at run time; routines bound by their exported names.
class Library {
public:
  explicit Library(const std::string &path);
  ~Library();
  Library(const Library &) = delete;
  Library &operator=(const Library &) = delete;
  // A routine of the library's own export table (a model, or an output entry), by its name; null
  // when the library itself does not export it.
  Routine bind(const std::string &routine) const;
  const std::string &path() const { return path_; }

private:
  std::string path_;
  void *handle_ = nullptr;
};

// Where the library is by default: beside the running program.
std::string default_library_path();

// One model instance of a case: its record, routine, machine and slot.
struct Instance {
  const Record *record = nullptr;
  Routine routine = nullptr;
  int mc = 0;   // machine index (plant: the instance number)
  int slot = 0; // ISLOT
  int J = 0, K = 0, L = 0, M = 0;
  int order = 0; // call order of its kind
};

// Output sinks of the two channels, a line at a time (CP1252 bytes).
using LineSink = std::function<void(const std::string &line)>;

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine &) = delete;
  Engine &operator=(const Engine &) = delete;

  // Lays the case out: arrays sized from it, machines and buses published, model slots
  // assigned and their data loaded, routines bound (from `lib`, or else from `extra`, which
  // tests use for models of their own). Throws InputError on a bad case: a record whose form,
  // type code or counts are not its model's own, two models of one kind on a machine.
  void load(const Case &c, const Library &lib, const Library *extra = nullptr);

  // One engine call of an instance with the given MODE.
  void call(Instance &inst, int mode);
  // A call of a second entry point of the instance's model (which has no operation code: MODE
  // stays as it is), checked like the instance's own calls.
  void call_entry(Instance &inst, Routine entry);
  // Calls every instance with MODE, in the engine's order by kind.
  void call_all(int mode);
  // MODE 4 of every model, then the machines and MODE 1 of every model.
  void initialise();
  // One time step: STORE := STATE, MODE 2, STATE := STORE + DELT*DSTATE, TIME += DELT, MODE 3;
  // in a mid-term run (the case's `midterm`) the mid-term step of run.cpp.
  void step();
  // The output entry of an instance's model in a mid-term run (TSS2A of PSS2B_GME), or null.
  Routine entry_of(const Instance &inst) const;
  // What the plant units of the case name that it does not hold: a machine, the machine's
  // governor, a gate or deflector offset inside the governor's VARs. The plant leaves such a unit
  // stopped, its PMECH as it starts; one warning a unit, naming its line.
  std::vector<std::string> unit_warnings() const;

  // A model's own data record, as its routine writes it (MODE 6) for a slot with room for any
  // model (a plant with `units` units), read back: it states the model's form, type code and
  // counts. False when the routine writes no record that reads back (why, when asked).
  static bool own_record(Routine routine, bool plant, int units, Record &out,
                         std::string *why = nullptr);

  // MODE 8 of a model routine, the descriptions read back (trailing blanks kept).
  static void describe(Routine routine, std::vector<std::string> &cons,
                       std::vector<std::string> &icons);

  std::vector<Instance> &instances() { return instances_; }
  // The instance of a model; with a bus, the one at a machine of that bus (a plant: any). Throws
  // std::out_of_range when there is none.
  Instance &instance(const std::string &model, int bus = 0);
  const Case &case_data() const { return case_; }
  int machine_index(int bus, const std::string &id) const; // 0 when not found
  int bus_index(int number) const;                         // 0 when not found

  // Channels of a run: their names and current values.
  std::vector<std::string> channel_names() const;
  std::vector<float> channel_values() const;

  // Test hooks.
  int docuhd = 0;                        // what DOCUHD returns
  std::set<std::string> failing_lookups; // "MDLIND", "MDLNAM", "MACIND", "MACDAT", "BSSEQN"
  std::function<void(const Instance &, int mode)> on_call; // told of every call, before it
  bool confine = false;                // check every call for writes outside the slot
  std::vector<std::string> violations; // what the confinement check found
  LineSink report;                     // IPRT lines
  LineSink progress;                   // LPDEV lines
  // Called before MODE 2 and after each state update: the machines and network (may be null).
  std::function<void(Engine &, int stage)> network;

private:
  friend struct EngineAccess;
  void call_routine(Instance &inst, int mode, Routine routine);
  void step_midterm();
  void call_entries();
  std::vector<bool> events_passed_;    // the events a mid-term run has paused for
  std::vector<bool> clearings_passed_; // the fault clearings it has paused for
  std::vector<Routine> entries_;       // by instance: its model's output entry, or null
  // Refuses a record that does not fit its model (see load).
  static void check_records(const Case &c, const std::vector<Routine> &routines);
  // Lays the records out with their bound routines, unchecked.
  void layout(const Case &c, const std::vector<Routine> &routines);
  Case case_;
  std::vector<Instance> instances_;
  struct Storage;
  Storage *store_;
};

// The engine currently answering the engine routines (one at a time).
Engine *current_engine();

// Attaches the machines and the network of the case to a run: the one-axis machines, the
// terminal quantities the models read and the events.
void attach_network(Engine &e);

// The command line tool.
ENGINE_API int zovsim_main(int argc, char **argv);

// Windows-1252 bytes shown as UTF-8.
std::string cp1252_to_utf8(const std::string &bytes);
// UTF-8 (case files are UTF-8 text) to Windows-1252 bytes; unknown characters become '?'.
std::string utf8_to_cp1252(const std::string &text);

} // namespace zov::sim
