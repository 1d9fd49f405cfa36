// The CON numbers (from 1) of ANDRITZ_GOV1 and ANDRITZ_GOV3, which share their data;
// ANDRITZ_GOV1_FN has its four notch parameters after TRATE.
#pragma once

namespace zov::test::andritz_gov1 {

enum Con {
  TRATE = 1,
  RP,
  TP,
  KPP,
  TNP,
  bP,
  Tn,
  BM,
  KPn,
  TNn,
  TDn,
  RAP,
  APMAX,
  APMIN,
  KPG,
  TDG,
  KPSV,
  TDSV,
  VOP,
  VCL,
  GMAX,
  GMIN,
  G1,
  GC1
};

} // namespace zov::test::andritz_gov1
