// The transient-stability engine as the models see it: its run variables, its machine, bus, slot
// and storage arrays, its routines and its two text channels.
//
// The model library only declares these names; the engine library defines them (the stand-in
// engine under standin/ plays the engine here). Every array is indexed with the engine's own
// 1-based indices and no model checks a bound.
#pragma once

#if defined(_WIN32)
#if defined(ZOV_ENGINE_BUILD)
#define ENGINE_API __declspec(dllexport)
#else
#define ENGINE_API __declspec(dllimport)
#endif
#else
#define ENGINE_API __attribute__((visibility("default")))
#endif

namespace zov {

// A fixed-width engine text: exactly N bytes, blank padded, never NUL terminated.
template <int N> struct Text { char c[N]; };

// A complex engine value, two reals.
struct Complex {
  float re;
  float im;
};

// A one-dimensional engine array addressed with the engine's 1-based index.
template <class T> struct Array {
  T *data;
  int size; // highest valid index; element 0 exists and is never used by the engine
  T &operator()(int i) const { return data[i]; }
};

// The engine's start-index tables STRTIN(1..4, ISLOT) and STRTCCT(1..4, ISLOT).
struct StartTable {
  int *data;
  int size; // number of slots
  int &operator()(int i, int slot) const { return data[4 * slot + (i - 1)]; }
};

} // namespace zov

// Run variables (DSCOM4).
extern ENGINE_API int MODE;
extern ENGINE_API float DELT;
extern ENGINE_API float TIME;
extern ENGINE_API int NINTEG;
extern ENGINE_API int MIDTRM;
extern ENGINE_API int MSTATE;
extern ENGINE_API int KPAUSE;
extern ENGINE_API int INSITR;
extern ENGINE_API int DLTCHG;
extern ENGINE_API float DLTOLD;

// System base and base angular frequency (HEADR4).
extern ENGINE_API float SBASE;
extern ENGINE_API float W0;

// Output units (PERM4): the report channel and the progress channel.
extern ENGINE_API int IPRT;
extern ENGINE_API int LPDEV;

// Machine arrays, by machine index.
extern ENGINE_API zov::Array<int> NUMTRM;
extern ENGINE_API zov::Array<float> EFD;
extern ENGINE_API zov::Array<float> ETERM;
extern ENGINE_API zov::Array<float> ECOMP;
extern ENGINE_API zov::Array<float> XADIFD;
extern ENGINE_API zov::Array<float> VREF;
extern ENGINE_API zov::Array<float> VOTHSG;
extern ENGINE_API zov::Array<float> VOEL;
extern ENGINE_API zov::Array<float> VUEL;
extern ENGINE_API zov::Array<float> SPEED;
extern ENGINE_API zov::Array<float> PELEC;
extern ENGINE_API zov::Array<float> QELEC;
extern ENGINE_API zov::Array<float> PMECH;
extern ENGINE_API zov::Array<float> GREF;
extern ENGINE_API zov::Array<float> MBASE;
extern ENGINE_API zov::Array<zov::Text<2>> MACHID;
extern ENGINE_API zov::Array<zov::Complex> ZSORCE;
extern ENGINE_API zov::Array<zov::Complex> ISORCE;
extern ENGINE_API zov::Array<int> MCSTAT_P;

// Bus arrays, by internal bus index.
extern ENGINE_API zov::Array<zov::Text<12>> BUSNAM;
extern ENGINE_API zov::Array<float> BASVLT;
extern ENGINE_API zov::Array<zov::Complex> VOLT_P;
extern ENGINE_API zov::Array<int> JCODE_P;
extern ENGINE_API zov::Array<float> BSFREQ;

// Slot and storage arrays.
extern ENGINE_API zov::StartTable STRTIN;
extern ENGINE_API zov::StartTable STRTCCT;
extern ENGINE_API zov::Array<float> CON;
extern ENGINE_API zov::Array<int> ICON;
extern ENGINE_API zov::Array<int> INTICN;
extern ENGINE_API zov::Array<zov::Text<12>> CHRICN;
extern ENGINE_API zov::Array<float> STATE;
extern ENGINE_API zov::Array<float> DSTATE;
extern ENGINE_API zov::Array<float> STORE;
extern ENGINE_API zov::Array<float> VAR;
extern ENGINE_API zov::Array<float> STORMT;
extern ENGINE_API zov::Array<zov::Text<144>> CON_DSCRPT;
extern ENGINE_API zov::Array<zov::Text<144>> ICON_DSCRPT;

// Engine routines. Arguments go by reference; a text is followed by its length, by value.
ENGINE_API int DOCUHD();
ENGINE_API int NUMBUS(const int &ibus);
ENGINE_API void VLTFR6(char *text, int len, const float &basekv);
ENGINE_API void ADINTN(const int &value, char *text, int len, int &n);
ENGINE_API void TRMVNI(const int &mc, const int &ibus, zov::Complex &vt, zov::Complex &it);
ENGINE_API void MDLIND(const int &bus, const char *id, int idlen, const char *type, int typelen,
                       const char *array, int arraylen, int &index, int &ierr);
ENGINE_API void MDLNAM(const int &bus, const char *id, int idlen, const char *type, int typelen,
                       char *name, int namelen, int &ierr);
ENGINE_API void MACIND(const int &bus, const char *id, int idlen, int &mc, int &ierr);
ENGINE_API void MACDAT(const int &bus, const char *id, int idlen, const char *item, int itemlen,
                       float &value, int &ierr);
ENGINE_API int BSSEQN(const int &bus, int &ibus);
ENGINE_API void STLOSS(const int &mc, float &loss);

// Writes one line of text (bytes, no terminator) to an output unit: IPRT or LPDEV.
ENGINE_API void WRLINE(const int &unit, const char *text, int len);
