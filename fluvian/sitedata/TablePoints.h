#pragma once
// The pairs of a head/flow table, as primary-device records, site files and the flow
// equations hold them.
constexpr int kTablePoints = 100;
