// The stand-in engine's arrays, run variables and routines: what the model library links against.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "standin/internal.h"

// Run variables.
int MODE = 0;
float DELT = 0.01f;
float TIME = 0.0f;
int NINTEG = 0;
int MIDTRM = 0;
int MSTATE = 0;
int KPAUSE = 0;
int INSITR = 0;
int DLTCHG = 0;
float DLTOLD = 0.0f;
float SBASE = 100.0f;
float W0 = 314.15927f;
int IPRT = 6;
int LPDEV = 7;

// Arrays: pointed at the current engine's storage.
zov::Array<int> NUMTRM;
zov::Array<float> EFD;
zov::Array<float> ETERM;
zov::Array<float> ECOMP;
zov::Array<float> XADIFD;
zov::Array<float> VREF;
zov::Array<float> VOTHSG;
zov::Array<float> VOEL;
zov::Array<float> VUEL;
zov::Array<float> SPEED;
zov::Array<float> PELEC;
zov::Array<float> QELEC;
zov::Array<float> PMECH;
zov::Array<float> GREF;
zov::Array<float> MBASE;
zov::Array<zov::Text<2>> MACHID;
zov::Array<zov::Complex> ZSORCE;
zov::Array<zov::Complex> ISORCE;
zov::Array<int> MCSTAT_P;
zov::Array<zov::Text<12>> BUSNAM;
zov::Array<float> BASVLT;
zov::Array<zov::Complex> VOLT_P;
zov::Array<int> JCODE_P;
zov::Array<float> BSFREQ;
zov::StartTable STRTIN;
zov::StartTable STRTCCT;
zov::Array<float> CON;
zov::Array<int> ICON;
zov::Array<int> INTICN;
zov::Array<zov::Text<12>> CHRICN;
zov::Array<float> STATE;
zov::Array<float> DSTATE;
zov::Array<float> STORE;
zov::Array<float> VAR;
zov::Array<float> STORMT;
zov::Array<zov::Text<144>> CON_DSCRPT;
zov::Array<zov::Text<144>> ICON_DSCRPT;

using zov::sim::current_engine;
using zov::sim::lookup_fails;

namespace {

// The engine's text of a fixed-width identifier: trailing blanks and NULs dropped.
std::string trimmed(const char *text, int len) {
  // The text is counted, not NUL-terminated; a negative len is taken as 0, since the cast to
  // size_t would otherwise make it huge.
  std::string s(text, static_cast<size_t>(std::max(len, 0)));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  // Leading blanks go as well, so " 1" and "1 " both compare as "1"; a text of blanks alone is
  // already empty here.
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// Fills exactly len characters and adds no terminator: a shorter src is padded with blanks, a
// longer one is cut.
void put_text(char *dst, int len, const std::string &src) {
  for (int i = 0; i < len; ++i) dst[i] = i < static_cast<int>(src.size()) ? src[i] : ' ';
}

} // namespace

int DOCUHD() {
  zov::sim::Engine *e = current_engine();
  return e ? e->docuhd : 0;
}

int NUMBUS(const int &ibus) {
  // Bus indices count from 1, and the size of BASVLT serves as the upper bound; an index outside
  // it gives 0 instead of reaching bus_number.
  if (ibus < 1 || ibus > BASVLT.size) return 0;
  return zov::sim::bus_number(ibus);
}

// The base voltage as a 6-character text: as many decimals as fit.
void VLTFR6(char *text, int len, const float &basekv) {
  char buf[32];
  const double kv = basekv;
  // Each limit lies half a unit of the last printed decimal below a power of ten, so rounding
  // cannot add a digit. 99.9996 would print as "100.000", seven characters, under %6.3f; it fails
  // this test and prints as "100.00" in the next branch.
  if (std::fabs(kv) < 99.9995)
    std::snprintf(buf, sizeof buf, "%6.3f", kv);
  else if (std::fabs(kv) < 999.995)
    std::snprintf(buf, sizeof buf, "%6.2f", kv);
  else if (std::fabs(kv) < 9999.95)
    std::snprintf(buf, sizeof buf, "%6.1f", kv);
  else
    std::snprintf(buf, sizeof buf, "******");
  put_text(text, len, buf);
}

// An integer as a 6-character text, left-adjusted (the last index of a report range).
void ADINTN(const int &value, char *text, int len, int &n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", value);
  // The sign counts towards the six characters, so 999999 still fits while 1234567 and -100000
  // become asterisks.
  if (std::strlen(buf) > 6) std::snprintf(buf, sizeof buf, "******");
  put_text(text, len, buf);
  n = 0;
}

void TRMVNI(const int &mc, const int &ibus, zov::Complex &vt, zov::Complex &it) {
  (void)ibus;
  // The machine index mc alone selects the phasors; ibus has no influence on the result.
  zov::sim::terminal_phasors(mc, vt, it);
}

void MDLIND(const int &bus, const char *id, int idlen, const char *type, int typelen,
            const char *array, int arraylen, int &index, int &ierr) {
  // Failure is assumed first and ierr is cleared only at the end, so each early return reports 1
  // and leaves index as the caller had it. That covers lookup_fails returning true, a model that
  // is not found and an array name other than the four below.
  ierr = 1;
  if (lookup_fails("MDLIND")) return;
  const zov::sim::Instance *inst =
      zov::sim::model_of(bus, trimmed(id, idlen), trimmed(type, typelen));
  if (!inst) return;
  const std::string arr = trimmed(array, arraylen);
  if (arr == "VAR")
    index = inst->L;
  else if (arr == "CON")
    index = inst->J;
  else if (arr == "STATE")
    index = inst->K;
  else if (arr == "ICON")
    index = inst->M;
  else
    return;
  ierr = 0;
}

void MDLNAM(const int &bus, const char *id, int idlen, const char *type, int typelen, char *name,
            int namelen, int &ierr) {
  ierr = 1;
  if (lookup_fails("MDLNAM")) return;
  const zov::sim::Instance *inst =
      zov::sim::model_of(bus, trimmed(id, idlen), trimmed(type, typelen));
  if (!inst) return;
  // The name is written only once the model is found, padded with blanks or cut to namelen; on
  // failure the caller's buffer keeps its contents and ierr stays 1.
  put_text(name, namelen, inst->record->model);
  ierr = 0;
}

void MACIND(const int &bus, const char *id, int idlen, int &mc, int &ierr) {
  ierr = 1;
  if (lookup_fails("MACIND")) return;
  zov::sim::Engine *e = current_engine();
  if (!e) return;
  const int m = e->machine_index(bus, trimmed(id, idlen));
  // Index 0 means that no machine matched. The result is held in m until this test has passed, so
  // mc changes only on success.
  if (m == 0) return;
  mc = m;
  ierr = 0;
}

void MACDAT(const int &bus, const char *id, int idlen, const char *item, int itemlen, float &value,
            int &ierr) {
  // The error code tells how far the lookup got: 1 means no engine, a failing lookup or an unknown
  // bus.
  ierr = 1;
  zov::sim::Engine *e = current_engine();
  if (!e || lookup_fails("MACDAT")) return;
  if (e->bus_index(bus) == 0) return;
  // From here the bus is known, so 2 stands for a missing machine or for an item other than "P".
  ierr = 2;
  const int m = e->machine_index(bus, trimmed(id, idlen));
  if (m == 0) return;
  if (trimmed(item, itemlen) != "P") return;
  // Machine indices count from 1 but the vector from 0, so m = 1 reads machines[0]; the test for 0
  // above keeps the subtraction from wrapping.
  value = e->case_data().machines[static_cast<size_t>(m - 1)].p;
  ierr = 0;
}

// Unlike MACIND, the status is the return value: 0 when the bus is found, 1 otherwise, with ibus
// then left unchanged.
int BSSEQN(const int &bus, int &ibus) {
  zov::sim::Engine *e = current_engine();
  if (!e || lookup_fails("BSSEQN")) return 1;
  const int i = e->bus_index(bus);
  if (i == 0) return 1;
  ibus = i;
  return 0;
}

void STLOSS(const int &mc, float &loss) {
  (void)mc;
  loss = 0.0f; // the stand-in's machines have no losses
}

void WRLINE(const int &unit, const char *text, int len) {
  // The length comes from len, so the text needs no terminator; a negative len passes an empty
  // string on to write_line.
  zov::sim::write_line(unit, std::string(text, static_cast<size_t>(std::max(len, 0))));
}
