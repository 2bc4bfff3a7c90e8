#pragma once
// What the PostgreSQL benchmarks share: the best wall time of a few runs with the client's processor time beside it,
// and bare libpq running a statement and reading every cell (the yardstick the framework's views are measured by).
// Header only: a benchmark includes it and links libpq.

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

namespace kvz_bench {

inline std::string Env(const char* Name, const char* Def) {
  const char* V = std::getenv(Name);
  return V && *V ? V : Def;
}

// The client's processor time of the best run of the last Millis: on a busy machine the wall time of the same
// work varies a lot, its processor time much less.
inline double g_LastCpu = 0;

inline double Millis(const std::function<void()>& F, int Repeat) {
  double Best = 1e300;
  for (int i = 0; i < Repeat; ++i) {
    const std::clock_t C0 = std::clock();
    const auto T0 = std::chrono::steady_clock::now();
    F();
    const double Wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
    if (Wall < Best) {
      Best = Wall;
      g_LastCpu = 1000.0 * static_cast<double>(std::clock() - C0) / CLOCKS_PER_SEC;
    }
  }
  return Best;
}

struct Pq {
  PGconn* C = nullptr;
  explicit Pq(const std::string& ConnInfo, const std::string& SearchPath = "") {
    C = PQconnectdb(ConnInfo.c_str());
    if (PQstatus(C) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(C));
    if (!SearchPath.empty()) PQclear(PQexec(C, ("SET search_path TO " + SearchPath).c_str()));
  }
  ~Pq() { PQfinish(C); }
  Pq(const Pq&) = delete;
  Pq& operator=(const Pq&) = delete;
  // Runs the statement on the extended protocol (as the views do) and reads every cell.
  std::size_t ReadAll(const std::string& Sql) {
    PGresult* R = PQexecParams(C, Sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(R) != PGRES_TUPLES_OK) {
      const std::string E = PQresultErrorMessage(R);
      PQclear(R);
      throw std::runtime_error(E);
    }
    std::size_t Bytes = 0;
    const int Rows = PQntuples(R), Cols = PQnfields(R);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) Bytes += std::string(PQgetvalue(R, r, c), PQgetlength(R, r, c)).size();
    PQclear(R);
    return Bytes;
  }
};

}  // namespace kvz_bench
