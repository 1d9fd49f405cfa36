// Reading a case: the network side in our own line format, the dynamic data in the record form the
// models write themselves ("USRMDL" and "USRMSC" records, free format, each ended by "/").
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "standin/machine.h"

namespace zov::sim {

namespace {

// The events of a machine as a case line names them (`event T WORD BUS 'ID' ...`); the bus and
// run events (busv, busf, delt) are read apart, having no machine.
struct EventWord {
  Event::Kind kind;
  const char *word;
};
const EventWord kEventWords[] = {
    {Event::OpenBreaker, "open"},      {Event::Trip, "trip"},       {Event::StepVref, "vref"},
    {Event::StepGref, "gref"},         {Event::StepVinf, "vinf"},   {Event::Fault, "fault"},
    {Event::StepEfd, "efd"},           {Event::StepPmech, "pmech"}, {Event::StepBusVoltage, "busv"},
    {Event::StepBusFrequency, "busf"}, {Event::TimeStep, "delt"},
};

struct Token {
  enum Kind { Number, Quoted, Word, Slash } kind;
  std::string text;
  int line;
};

// Splits record text into numbers, quoted texts, words and "/"; "#" starts a comment up to the
// end of the line. The machine identifier that follows 'USRMDL' is written unquoted in two
// columns, so it is read by position.
std::vector<Token> tokenize(const std::string &text, const std::string &file, int first_line) {
  std::vector<Token> out;
  int line = first_line;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char ch = text[i];
    if (ch == '\n') {
      ++line;
      ++i;
    } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == ',') {
      ++i;
    } else if (ch == '#') {
      // A comment, up to the end of the line.
      while (i < n && text[i] != '\n') ++i;
    } else if (ch == '/') {
      out.push_back({Token::Slash, "/", line});
      ++i;
    } else if (ch == '\'' || ch == '"') {
      const size_t e = text.find(ch, i + 1);
      const size_t nl = text.find('\n', i + 1);
      if (e == std::string::npos || (nl != std::string::npos && nl < e))
        throw InputError(file, line, "unterminated quoted text");
      out.push_back({Token::Quoted, text.substr(i + 1, e - i - 1), line});
      i = e + 1;
      if (out.back().text == "USRMDL") {
        // One blank, then the identifier in two columns (or quoted). A record written with two
        // blanks after the keyword has a two-character identifier one column further on.
        if (i < n && text[i] == ' ') ++i;
        if (i < n && (text[i] == '\'' || text[i] == '"')) continue;
        auto id_char = [&](size_t at) {
          return at < n && text[at] != ' ' && text[at] != '\'' && text[at] != '"' &&
                 text[at] != '\n' && text[at] != '\r' && text[at] != '\t';
        };
        if (text[i] == ' ' && id_char(i + 1) && id_char(i + 2)) ++i;
        std::string id;
        while (i < n && id.size() < 2 && text[i] != '\'' && text[i] != '\n') id += text[i++];
        while (!id.empty() && id.back() == ' ') id.pop_back();
        while (!id.empty() && id.front() == ' ') id.erase(id.begin());
        out.push_back({Token::Quoted, id, line});
      }
    } else {
      size_t e = i;
      while (e < n && text[e] != ' ' && text[e] != '\t' && text[e] != '\n' && text[e] != '\r' &&
             text[e] != ',' && text[e] != '/' && text[e] != '\'' && text[e] != '#')
        ++e;
      const std::string w = text.substr(i, e - i);
      const char c0 = w[0];
      const bool num = (c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '+' || c0 == '.';
      out.push_back({num ? Token::Number : Token::Word, w, line});
      i = e;
    }
  }
  return out;
}

class Reader {
public:
  Reader(std::vector<Token> t, std::string file) : t_(std::move(t)), file_(std::move(file)) {}
  bool done() const { return p_ >= t_.size(); }
  int line() const { return p_ < t_.size() ? t_[p_].line : (t_.empty() ? 0 : t_.back().line); }
  [[noreturn]] void fail(const std::string &what) const { throw InputError(file_, line(), what); }
  const Token &peek() const {
    if (done()) fail("record ends before its \"/\"");
    return t_[p_];
  }
  int integer(const char *what) {
    const Token &t = peek();
    int v = 0;
    const NumberFault f =
        t.kind == Token::Number ? read_integer(t.text, v) : NumberFault::NotANumber;
    if (f != NumberFault::None) fail(number_message(f, true, t.text, what));
    ++p_;
    return v;
  }
  // A real; a word may spell a non-finite value ("nan", "inf"), refused as such.
  float real(const char *what) {
    const Token &t = peek();
    float v = 0;
    const NumberFault f = t.kind == Token::Number || t.kind == Token::Word
                              ? read_real(t.text, v)
                              : NumberFault::NotANumber;
    if (f != NumberFault::None) fail(number_message(f, false, t.text, what));
    ++p_;
    return v;
  }
  std::string quoted(const char *what) {
    const Token &t = peek();
    if (t.kind != Token::Quoted)
      fail(std::string("expected a quoted text (") + what + "), found '" + t.text + "'");
    ++p_;
    return t.text;
  }
  // Whether the token `ahead` places further on is of a kind.
  bool next_is(size_t ahead, Token::Kind kind) const {
    return p_ + ahead < t_.size() && t_[p_ + ahead].kind == kind;
  }
  // The values up to the record's "/" (which it takes): numbers (or words that may spell one),
  // each with its line. From the `reals_from`-th on they are checked as reals at once (`what`
  // they stand for); the caller reads the first ones as integers once their counts are known.
  std::vector<Token> values_to_slash(int reals_from, const char *what, int record_line) {
    std::vector<Token> out;
    while (peek().kind != Token::Slash) {
      const Token &t = peek();
      if (t.kind == Token::Quoted && (t.text == "USRMDL" || t.text == "USRMSC"))
        fail("expected \"/\" at the end of the record of line " + std::to_string(record_line) +
             ", found the next record");
      if (static_cast<int>(out.size()) >= reals_from) {
        real(what);
      } else {
        if (t.kind == Token::Quoted) fail("expected a number, found '" + t.text + "'");
        ++p_;
      }
      out.push_back(t);
    }
    ++p_;
    return out;
  }
  // The line of the token last taken.
  int last_line() const { return p_ > 0 ? t_[p_ - 1].line : line(); }

private:
  std::vector<Token> t_;
  std::string file_;
  size_t p_ = 0;
};

void check_count(Reader &rd, int value, const char *what) {
  if (value < 0 || value > 100000) rd.fail(std::string("bad count ") + what);
}

std::string plural(size_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A record that holds more or fewer values than its counts: found where the record overflows (the
// first value too many) or runs out (its last value), kept until the counts are known to be the
// model's, which the engine compares first.
// `before` is the line of what precedes the values.
void count_fault(Record &r, const std::vector<Token> &values, int before, size_t expected,
                 const char *one, const char *many, const std::string &counts) {
  if (values.size() == expected) return;
  r.fault_line = values.size() > expected ? values[expected].line
                 : values.empty()         ? before
                                          : values.back().line;
  r.fault = "the record holds " + plural(values.size(), one, many) + " for its " + counts;
}

} // namespace

const char *event_word(Event::Kind kind) {
  for (const EventWord &x : kEventWords)
    if (x.kind == kind) return x.word;
  return "";
}

NumberFault read_real(const std::string &text, float &v) {
  std::string s = text;
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  for (char &c : s)
    if (c == 'd' || c == 'D') c = 'e';
  const char *b = s.data(), *e = s.data() + s.size();
  float x = 0;
  const auto r = std::from_chars(b, e, x);
  if (r.ptr != e || s.empty()) return NumberFault::NotANumber;
  if (r.ec == std::errc::result_out_of_range) return NumberFault::OutOfRange;
  if (r.ec != std::errc()) return NumberFault::NotANumber;
  if (!std::isfinite(x)) return NumberFault::NotFinite;
  v = x;
  return NumberFault::None;
}

NumberFault read_integer(const std::string &text, int &v) {
  std::string s = text;
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  const char *b = s.data(), *e = s.data() + s.size();
  int x = 0;
  const auto r = std::from_chars(b, e, x);
  if (r.ptr != e || s.empty()) return NumberFault::NotANumber;
  if (r.ec == std::errc::result_out_of_range) return NumberFault::OutOfRange;
  if (r.ec != std::errc()) return NumberFault::NotANumber;
  v = x;
  return NumberFault::None;
}

std::string number_message(NumberFault f, bool integer, const std::string &text,
                           const std::string &what) {
  const std::string role = what.empty() ? std::string() : " (" + what + ")";
  switch (f) {
  case NumberFault::None:
    break;
  case NumberFault::NotANumber:
    return std::string(integer ? "expected an integer" : "expected a number") + role + ", found '" +
           text + "'";
  case NumberFault::NotFinite:
    return "'" + text + "' is not a finite number" + role;
  case NumberFault::OutOfRange:
    return "'" + text + "' is out of the " + (integer ? "integer" : "single-precision") + " range" +
           role;
  }
  return std::string();
}

std::vector<Record> parse_records(const std::string &text, const std::string &file,
                                  int first_line) {
  Reader rd(tokenize(text, file, first_line), file);
  std::vector<Record> out;
  while (!rd.done()) {
    Record r;
    r.file = file;
    r.line = rd.line();
    const int first = rd.integer("bus or instance number");
    const std::string key = rd.quoted("USRMDL or USRMSC");
    if (key != "USRMDL" && key != "USRMSC") rd.fail("unknown record keyword '" + key + "'");
    r.plant = key == "USRMSC";
    if (r.plant) {
      r.instance = first;
    } else {
      r.bus = first;
      r.id = rd.quoted("machine identifier");
    }
    r.model = rd.quoted("model name");
    r.type = rd.integer("model type");
    rd.integer("0");
    r.ni = rd.integer("ICON count");
    r.nc = rd.integer("CON count");
    r.ns = rd.integer("STATE count");
    r.nv = rd.integer("VAR count");
    check_count(rd, r.ni, "of ICONs");
    check_count(rd, r.nc, "of CONs");
    check_count(rd, r.ns, "of STATEs");
    check_count(rd, r.nv, "of VARs");
    if (!r.plant) {
      // The ICONs, then the CONs: which is which the counts tell, once they are the model's.
      const int before = rd.last_line();
      const std::vector<Token> v = rd.values_to_slash(r.ni, "CON value", r.line);
      const std::string cons = plural(static_cast<size_t>(r.nc), "CON", "CONs");
      if (r.ni == 0)
        count_fault(r, v, before, static_cast<size_t>(r.nc), "CON value", "CON values", cons);
      else
        count_fault(r, v, before, static_cast<size_t>(r.ni + r.nc), "value", "values",
                    plural(static_cast<size_t>(r.ni), "ICON", "ICONs") + " and " + cons);
      for (size_t i = 0; i < v.size() && r.fault.empty(); ++i) {
        if (static_cast<int>(i) >= r.ni) {
          float x = 0;
          read_real(v[i].text, x);
          r.con.push_back(x);
          continue;
        }
        int x = 0;
        const NumberFault f =
            v[i].kind == Token::Number ? read_integer(v[i].text, x) : NumberFault::NotANumber;
        if (f != NumberFault::None) {
          r.fault = number_message(f, true, v[i].text, "ICON value");
          r.fault_line = v[i].line;
        }
        r.icon.push_back(x);
      }
    } else {
      // The number of units, a line per unit (its bus and quoted machine identifier, its gate and
      // deflector offsets), then the CONs.
      const int n = rd.integer("number of units");
      if (n < 0 || n > 1000) rd.fail("bad number of units");
      r.icon.assign(1, n);
      r.chricn.assign(1, std::string());
      while (rd.next_is(0, Token::Number) && rd.next_is(1, Token::Quoted)) {
        r.unit_lines.push_back(rd.line());
        r.icon.push_back(rd.integer("unit bus number"));
        r.chricn.push_back(std::string());
        r.icon.push_back(0);
        r.chricn.push_back(rd.quoted("unit machine identifier"));
        // The engine holds a unit's machine identifier in a cell of 12 characters, by which the
        // plant looks its machine up.
        if (r.chricn.back().size() > 12)
          throw InputError(file, r.unit_lines.back(),
                           "unit machine identifier longer than 12 characters");
        r.icon.push_back(rd.integer("unit gate offset X"));
        r.icon.push_back(rd.integer("unit deflector offset Y"));
        r.chricn.resize(r.icon.size());
      }
      const size_t units = r.unit_lines.size();
      if (units != static_cast<size_t>(n))
        throw InputError(file,
                         units > static_cast<size_t>(n) ? r.unit_lines[static_cast<size_t>(n)]
                                                        : rd.last_line(),
                         "the record holds " + plural(units, "unit line", "unit lines") +
                             " for its " + plural(static_cast<size_t>(n), "unit", "units"));
      const int before = rd.last_line();
      const std::vector<Token> v = rd.values_to_slash(0, "CON value", r.line);
      count_fault(r, v, before, static_cast<size_t>(r.nc), "CON value", "CON values",
                  plural(static_cast<size_t>(r.nc), "CON", "CONs"));
      for (size_t i = 0; i < v.size() && r.fault.empty(); ++i) {
        float x = 0;
        read_real(v[i].text, x);
        r.con.push_back(x);
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

// A file's text with its line ends as "\n": a file written with CR LF or CR alone reads as one
// written with LF.
enum class FileRead { Done, NotOpened, Folder, NotRead };
FileRead read_text(const std::string &path, std::string &text) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return FileRead::Folder;
  std::ifstream f(path, std::ios::binary);
  if (!f) return FileRead::NotOpened;
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) return FileRead::NotRead;
  const std::string raw = ss.str();
  text.clear();
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    text += raw[i] == '\r' ? '\n' : raw[i];
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
  }
  return FileRead::Done;
}

std::string dir_of(const std::string &path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Splits a line of the network part into words and quoted texts.
std::vector<std::string> words(const std::string &line, const std::string &file, int ln) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '\'') {
      const size_t e = line.find('\'', i + 1);
      if (e == std::string::npos) throw InputError(file, ln, "unterminated quoted text");
      out.push_back(line.substr(i, e - i + 1));
      i = e + 1;
    } else {
      size_t e = i;
      while (e < line.size() && line[e] != ' ' && line[e] != '\t' && line[e] != '\r') ++e;
      out.push_back(line.substr(i, e - i));
      i = e;
    }
  }
  return out;
}

std::string unquote(const std::string &w, const std::string &file, int ln) {
  if (w.size() < 2 || w.front() != '\'' || w.back() != '\'')
    throw InputError(file, ln, "expected a quoted text, found '" + w + "'");
  return w.substr(1, w.size() - 2);
}

float num(const std::string &w, const std::string &file, int ln) {
  float v = 0;
  const NumberFault f = read_real(w, v);
  if (f != NumberFault::None) throw InputError(file, ln, number_message(f, false, w, ""));
  return v;
}

int inum(const std::string &w, const std::string &file, int ln) {
  int v = 0;
  const NumberFault f = read_integer(w, v);
  if (f != NumberFault::None) throw InputError(file, ln, number_message(f, true, w, ""));
  return v;
}

// The dynamic data of a machine: a one-axis machine that can be at rest at its operating point.
void check_machine(const Machine &m, bool has_q, bool has_vinf, const std::string &file, int ln) {
  auto need = [&](bool ok, const char *what) {
    if (!ok) throw InputError(file, ln, what);
  };
  need(m.H > 0, "H must be positive");
  need(m.D >= 0, "D must not be negative");
  need(m.Xdp > 0, "Xdp must be positive");
  need(m.Xq > 0, "Xq must be positive");
  need(m.Xd >= m.Xdp, "Xd must not be below Xdp");
  need(m.Tdop > 0, "Tdop must be positive");
  need(m.Xe >= 0, "Xe must not be negative");
  if (!has_vinf) return;
  need(!has_q, "give q or vinf, not both (vinf sets q)");
  need(m.vinf > 0, "vinf must be positive");
  need(vinf_reachable(m), "vinf, v and Xe cannot carry the machine's p");
}

} // namespace

int find_machine(const Case &c, int bus, const std::string &id) {
  auto key = [](const std::string &t) {
    const size_t b = t.find_first_not_of(' ');
    const size_t e = t.find_last_not_of(std::string(" \0", 2));
    return b == std::string::npos || e == std::string::npos || e < b ? std::string()
                                                                     : t.substr(b, e - b + 1);
  };
  const std::string want = key(id);
  for (size_t i = 0; i < c.machines.size(); ++i)
    if (c.machines[i].bus == bus && key(c.machines[i].id) == want) return static_cast<int>(i) + 1;
  return 0;
}

Case load_case(const std::string &path) {
  Case c;
  c.path = path;
  std::string text;
  switch (read_text(path, text)) {
  case FileRead::Done:
    break;
  case FileRead::NotOpened:
    throw InputError(path, 0, "cannot open the file");
  case FileRead::Folder:
    throw InputError(path, 0, "cannot read the file: it is a folder");
  case FileRead::NotRead:
    throw InputError(path, 0, "cannot read the file");
  }
  std::istringstream in(text);
  std::string line;
  int ln = 0;
  while (std::getline(in, line)) {
    ++ln;
    // A comment starts at a '#' outside quoted text (a bus name may hold one).
    size_t hash = 0;
    for (bool quoted = false; hash < line.size() && (quoted || line[hash] != '#'); ++hash)
      if (line[hash] == '\'') quoted = !quoted;
    if (hash == line.size()) hash = std::string::npos;
    const std::string body =
        utf8_to_cp1252(hash == std::string::npos ? line : line.substr(0, hash));
    const std::vector<std::string> w = words(body, path, ln);
    if (w.empty()) continue;
    const std::string &key = w[0];
    auto need = [&](size_t n) {
      if (w.size() < n) throw InputError(path, ln, "too few values for '" + key + "'");
    };
    if (key == "sbase" || key == "freq") {
      if (w.size() != 2) throw InputError(path, ln, "'" + key + "' takes one value");
      const float v = num(w[1], path, ln);
      if (!(v > 0)) throw InputError(path, ln, key + " must be positive");
      // The base angular frequency W0 = 2 pi freq is single precision too.
      if (key == "freq" && !std::isfinite(static_cast<float>(2.0 * 3.14159265358979 * v)))
        throw InputError(path, ln, "freq gives no finite base angular frequency");
      (key == "sbase" ? c.sbase : c.freq) = v;
    } else if (key == "bus") {
      need(4);
      Bus b;
      b.line = ln;
      b.number = inum(w[1], path, ln);
      b.name = unquote(w[2], path, ln);
      if (b.name.size() > 12) throw InputError(path, ln, "bus name longer than 12 characters");
      b.basekv = num(w[3], path, ln);
      for (size_t i = 4; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) throw InputError(path, ln, "'" + w[i] + "' needs a value");
        if (w[i] == "code")
          b.code = inum(w[i + 1], path, ln);
        else if (w[i] == "v")
          b.v = num(w[i + 1], path, ln);
        else if (w[i] == "angle")
          b.angle = num(w[i + 1], path, ln);
        else if (w[i] == "f")
          b.f = num(w[i + 1], path, ln);
        else
          throw InputError(path, ln, "unknown bus item '" + w[i] + "'");
      }
      c.buses.push_back(b);
    } else if (key == "machine") {
      need(3);
      Machine m;
      m.line = ln;
      m.bus = inum(w[1], path, ln);
      m.id = unquote(w[2], path, ln);
      if (m.id.empty() || m.id.size() > 2)
        throw InputError(path, ln, "machine identifier of 1 or 2 characters expected");
      bool has_q = false, has_vinf = false;
      std::string dynamic_item; // the first item of the dynamic data on the line
      for (size_t i = 3; i < w.size(); ++i) {
        const std::string &k = w[i];
        if (k == "dynamic") {
          m.dynamic = true;
          continue;
        }
        if (i + 1 >= w.size()) throw InputError(path, ln, "'" + k + "' needs a value");
        if (k == "status") {
          m.status = inum(w[++i], path, ln);
          continue;
        }
        const float v = num(w[++i], path, ln);
        if (dynamic_item.empty() && (k == "H" || k == "D" || k == "Xd" || k == "Xq" || k == "Xdp" ||
                                     k == "Tdop" || k == "Xe" || k == "vinf"))
          dynamic_item = k;
        if (k == "mbase")
          m.mbase = v;
        else if (k == "p")
          m.p = v;
        else if (k == "q") {
          m.q = v;
          has_q = true;
        } else if (k == "v")
          m.v = v;
        else if (k == "angle")
          m.angle = v;
        else if (k == "ifd")
          m.ifd = v;
        else if (k == "H")
          m.H = v;
        else if (k == "D")
          m.D = v;
        else if (k == "Xd")
          m.Xd = v;
        else if (k == "Xq")
          m.Xq = v;
        else if (k == "Xdp")
          m.Xdp = v;
        else if (k == "Tdop")
          m.Tdop = v;
        else if (k == "Xe")
          m.Xe = v;
        else if (k == "vinf") {
          m.vinf = v;
          has_vinf = true;
        } else
          throw InputError(path, ln, "unknown machine item '" + k + "'");
      }
      if (!(m.mbase > 0)) throw InputError(path, ln, "mbase must be positive");
      if (!(m.v > 0)) throw InputError(path, ln, "v must be positive");
      if (m.dynamic)
        check_machine(m, has_q, has_vinf, path, ln);
      else if (!dynamic_item.empty())
        throw InputError(
            path, ln, "'" + dynamic_item + "' is dynamic data: the line needs the word 'dynamic'");
      c.machines.push_back(m);
    } else if (key == "records") {
      // Dynamic data records up to a line "end".
      std::string recs;
      const int first = ln + 1;
      bool ended = false;
      while (std::getline(in, line)) {
        ++ln;
        // The closing line: "end", blanks and a comment around it allowed.
        const std::string t = line.substr(0, line.find('#'));
        const size_t from = t.find_first_not_of(" \t"), to = t.find_last_not_of(" \t");
        if (from != std::string::npos && t.compare(from, to - from + 1, "end") == 0) {
          ended = true;
          break;
        }
        recs += utf8_to_cp1252(line) + "\n";
      }
      if (!ended) throw InputError(path, ln, "'records' without its closing 'end'");
      for (Record &r : parse_records(recs, path, first)) c.records.push_back(std::move(r));
    } else if (key == "dyr") {
      need(2);
      const std::string file = dir_of(path) + unquote(w[1], path, ln);
      std::string dyr_text;
      switch (read_text(file, dyr_text)) {
      case FileRead::Done:
        break;
      case FileRead::NotOpened:
        throw InputError(path, ln, "cannot open the dynamic data file " + file);
      case FileRead::Folder:
        throw InputError(path, ln,
                         "cannot read the dynamic data file " + file + ": it is a folder");
      case FileRead::NotRead:
        throw InputError(path, ln, "cannot read the dynamic data file " + file);
      }
      for (Record &r : parse_records(utf8_to_cp1252(dyr_text), file))
        c.records.push_back(std::move(r));
    } else if (key == "midterm") {
      if (w.size() != 1) throw InputError(path, ln, "'midterm' takes no value");
      c.midterm = true;
    } else if (key == "insitr") {
      if (w.size() != 2) throw InputError(path, ln, "'insitr' needs its value");
      c.insitr = inum(w[1], path, ln);
    } else if (key == "event" && w.size() >= 3 &&
               (w[2] == "busv" || w[2] == "busf" || w[2] == "delt")) {
      // Events of a bus (event T busv|busf BUS STEP) and of the run (event T delt STEP).
      const bool run = w[2] == "delt";
      if (w.size() != (run ? 4u : 5u))
        throw InputError(path, ln,
                         "event '" + w[2] + "' needs " + (run ? "its step" : "its bus and step"));
      Event e;
      e.line = ln;
      e.time = num(w[1], path, ln);
      e.kind = run              ? Event::TimeStep
               : w[2] == "busv" ? Event::StepBusVoltage
                                : Event::StepBusFrequency;
      if (!run) e.bus = inum(w[3], path, ln);
      e.value = num(w[run ? 3 : 4], path, ln);
      if (!(e.time >= 0)) throw InputError(path, ln, "event time must not be negative");
      if (run && !(e.value > 0 && e.value <= 1))
        throw InputError(path, ln, "time step must lie in (0, 1] s");
      c.events.push_back(e);
    } else if (key == "event") {
      need(5);
      Event e;
      e.line = ln;
      e.time = num(w[1], path, ln);
      const std::string &kind = w[2];
      e.bus = inum(w[3], path, ln);
      e.id = unquote(w[4], path, ln);
      const auto word = std::find_if(std::begin(kEventWords), std::end(kEventWords),
                                     [&](const EventWord &x) { return kind == x.word; });
      if (word == std::end(kEventWords)) throw InputError(path, ln, "unknown event '" + kind + "'");
      e.kind = word->kind;
      const bool step = e.kind == Event::StepVref || e.kind == Event::StepGref ||
                        e.kind == Event::StepVinf || e.kind == Event::StepEfd ||
                        e.kind == Event::StepPmech;
      if (step) {
        if (w.size() != 6) throw InputError(path, ln, "event '" + kind + "' needs its step");
        e.value = num(w[5], path, ln);
      } else if (e.kind == Event::Fault) {
        if (w.size() != 7)
          throw InputError(path, ln, "event 'fault' needs its reactance and duration");
        e.value = num(w[5], path, ln);
        e.duration = num(w[6], path, ln);
        if (!(e.value >= 0)) throw InputError(path, ln, "fault reactance must not be negative");
        if (!(e.duration > 0)) throw InputError(path, ln, "fault duration must be positive");
      } else if (w.size() != 5) {
        throw InputError(path, ln, "event '" + kind + "' takes no value");
      }
      if (!(e.time >= 0)) throw InputError(path, ln, "event time must not be negative");
      c.events.push_back(e);
    } else {
      throw InputError(path, ln, "unknown line '" + key + "'");
    }
  }
  // One line a bus, one a machine.
  for (size_t i = 0; i < c.buses.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (c.buses[k].number == c.buses[i].number)
        throw InputError(path, c.buses[i].line,
                         "a second line for bus " + std::to_string(c.buses[i].number) +
                             " (the first is line " + std::to_string(c.buses[k].line) + ")");
  for (size_t i = 0; i < c.machines.size(); ++i) {
    const Machine &m = c.machines[i];
    const int first = find_machine(c, m.bus, m.id);
    if (first != static_cast<int>(i) + 1)
      throw InputError(path, m.line,
                       "a second line for machine '" + m.id + "' at bus " + std::to_string(m.bus) +
                           " (the first is line " +
                           std::to_string(c.machines[static_cast<size_t>(first - 1)].line) + ")");
  }
  // Every machine on a bus of the case, its power finite on its own base and the system base, and
  // one with dynamic data started where the case puts it (sbase may come after the machine).
  for (const Machine &m : c.machines) {
    bool found = false;
    for (const Bus &b : c.buses) found = found || b.number == m.bus;
    if (!found)
      throw InputError(path, m.line,
                       "machine '" + m.id + "' at bus " + std::to_string(m.bus) +
                           " has no bus line");
    for (float base : {m.mbase, c.sbase})
      if (!std::isfinite(m.p / base) || !std::isfinite(m.q / base))
        throw InputError(path, m.line,
                         "p and q must be finite on the machine base (mbase) and the system base "
                         "(sbase)");
    // With vinf, q = (v^2 - v vinf cos(phi))/Xe: a small Xe makes the start's values huge, and
    // a subnormal one makes them infinite or loses the operating point in them.
    if (m.dynamic && !start_holds(m, c.sbase))
      throw InputError(path, m.line,
                       std::string("the machine's start is not finite in single precision or "
                                   "does not solve back to its v, p and q") +
                           (m.vinf > 0 ? " (with vinf, an Xe this small makes q too large)" : ""));
  }
  // Every event on a machine of the case; the network events on one with dynamic data.
  for (const Event &e : c.events) {
    if (e.kind == Event::TimeStep) continue;
    if (e.kind == Event::StepBusVoltage || e.kind == Event::StepBusFrequency) {
      bool found = false;
      for (const Bus &b : c.buses) found = found || b.number == e.bus;
      if (!found) throw InputError(path, e.line, "event on no bus: " + std::to_string(e.bus));
      continue;
    }
    const int mc = find_machine(c, e.bus, e.id);
    const Machine *m = mc > 0 ? &c.machines[static_cast<size_t>(mc - 1)] : nullptr;
    if (!m)
      throw InputError(path, e.line,
                       "event on no machine: '" + e.id + "' at bus " + std::to_string(e.bus));
    if ((e.kind == Event::StepVinf || e.kind == Event::Fault) && !m->dynamic)
      throw InputError(path, e.line,
                       "event on machine '" + e.id + "' at bus " + std::to_string(e.bus) +
                           " needs its dynamic data");
  }
  return c;
}

} // namespace zov::sim
