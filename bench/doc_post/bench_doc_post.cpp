// Posts a document of 50,000 new lines, then 10% of them changed and 10% deleted, through the document tables'
// NetPost on the test server, and the same statements through bare libpq (prepared, one transaction) and through
// COPY. Prints the wall time of each road: the write-back into the work table alone and the whole post.
//
//   bench_doc_post [LINES]      (server from PF_TEST_PG_HOST/PORT/USER/PASSWORD/DATABASE)

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "doc_support.h"
#include "data/KalvDBCtrl32Global.h"
#include "pf/db/field.h"
#include "services/KalvCtrl32Global.h"

namespace {

const char* const kSchema = "kvz_doc_bench";
const char* g_Stage = "start";

std::string Env(const char* Name, const char* Def) {
  const char* V = std::getenv(Name);
  return V && *V ? V : Def;
}

double Seconds(const std::function<void()>& F) {
  const auto T0 = std::chrono::steady_clock::now();
  F();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

std::unique_ptr<TKalvSQLConnection> Connect(bool Temps = true) {
  auto C = std::make_unique<TKalvSQLConnection>();
  C->setParams({{"DriverID", "PG"},
                {"Database", Env("PF_TEST_PG_DATABASE", "postgres")},
                {"Server", Env("PF_TEST_PG_HOST", "localhost")},
                {"Port", Env("PF_TEST_PG_PORT", "5432")},
                {"User_Name", Env("PF_TEST_PG_USER", "postgres")},
                {"Password", Env("PF_TEST_PG_PASSWORD", "")}});
  C->SetAdmin("");
  C->setConnected(true);
  C->SetSessionSetings();
  C->SetAdmin(kSchema);
  C->executeDirect(std::string("SET search_path TO ") + kSchema + ", public");
  if (Temps) C->executeDirect(std::string("CALL ") + kSchema + ".create_kv_temps()");
  return C;
}

struct Pq {
  PGconn* C = nullptr;
  Pq() {
    const std::string Info = "host=" + Env("PF_TEST_PG_HOST", "localhost") + " port=" + Env("PF_TEST_PG_PORT", "5432") +
                             " user=" + Env("PF_TEST_PG_USER", "postgres") + " password=" +
                             Env("PF_TEST_PG_PASSWORD", "") + " dbname=" + Env("PF_TEST_PG_DATABASE", "postgres");
    C = PQconnectdb(Info.c_str());
    if (PQstatus(C) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(C));
    Exec(std::string("SET search_path TO ") + kSchema + ", public");
    Exec(std::string("CALL ") + kSchema + ".create_kv_temps()");
  }
  ~Pq() { PQfinish(C); }
  void Exec(const std::string& Sql) {
    PGresult* R = PQexec(C, Sql.c_str());
    const auto S = PQresultStatus(R);
    const std::string E = PQresultErrorMessage(R);
    PQclear(R);
    if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK && S != PGRES_COPY_IN) throw std::runtime_error(E);
  }
  void Prepare(const char* Name, const std::string& Sql, int N) {
    PGresult* R = PQprepare(C, Name, Sql.c_str(), N, nullptr);
    const bool Ok = PQresultStatus(R) == PGRES_COMMAND_OK;
    const std::string E = PQresultErrorMessage(R);
    PQclear(R);
    if (!Ok) throw std::runtime_error(E);
  }
  void Run(const char* Name, const std::vector<std::string>& V) {
    std::vector<const char*> P;
    for (const auto& S : V) P.push_back(S.c_str());
    PGresult* R = PQexecPrepared(C, Name, static_cast<int>(P.size()), P.data(), nullptr, nullptr, 0);
    const auto S = PQresultStatus(R);
    const std::string E = PQresultErrorMessage(R);
    PQclear(R);
    if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK) throw std::runtime_error(E);
  }
};

std::vector<std::string> Line(int i, std::int64_t Code) {
  return {std::to_string(Code), "0", std::to_string(i), "ART" + std::to_string(i), "1.000", std::to_string(i % 97) + ".50"};
}

}  // namespace

int main(int argc, char** argv) {
  const int N = argc > 1 ? std::atoi(argv[1]) : 50000;
  g_PostgreSQL = true;
  g_DataServices = {};
  g_DataServices.TraceSql = [](const std::string&) {};
  g_DataServices.AddTraceLine = [](const std::string&, const std::string&) {};
  g_DataServices.SqlTracingOn = [] { return false; };
  InitDataLayer();
  try {
    auto Admin = Connect(false);
    Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
    Admin->executeDirect(std::string("CREATE SCHEMA ") + kSchema);
    Admin->executeDirect(std::string("SET search_path TO ") + kSchema + ", public");
    for (const char* Name : {"doc_lock", "lockdoceditat", "unlockdoceditat"}) Admin->executeDirect(AdminObjectDdl(Name));
    Admin->executeDirect(DocPackageScript(kSchema));

    // --- the document tables
    g_Stage = "the document tables";
    auto C = Connect();
    TDocTables D(C.get());
    D.Master.NetAppend();
    D.Master.fieldByName("partener").setAsString("Bench");
    for (int i = 1; i <= N; ++i) {
      D.Lines.append();
      D.Lines.fieldByName("nrcrt").setAsInteger(i);
      D.Lines.fieldByName("codart").setAsString("ART" + std::to_string(i));
      D.Lines.fieldByName("cant").setAsFloat(1);
      D.Lines.fieldByName("pret").setAsFloat(i % 97 + 0.5);
      D.Lines.post();
    }
    const double PostInsert = Seconds([&] { D.Master.NetPost(); });
    const std::int64_t Code = D.Master.LastRecId();
    // 10% changed, 10% deleted
    g_Stage = "10% changed, 10% deleted";
    D.Master.NetEdit();
    int k = 0;
    D.Lines.first();
    while (!D.Lines.eof()) {
      if (k % 10 == 0) {
        D.Lines.edit();
        D.Lines.fieldByName("cant").setAsFloat(2);
        D.Lines.post();
        D.Lines.next();
      } else if (k % 10 == 5) {
        D.Lines.remove();
      } else {
        D.Lines.next();
      }
      ++k;
    }
    const double PostChange = Seconds([&] { D.Master.NetPost(); });

    TDocTables W(C.get());
    g_Stage = "TDocTables W(C.get());";
    W.Master.NetAppend();
    for (int i = 1; i <= N; ++i) {
      W.Lines.append();
      W.Lines.fieldByName("nrcrt").setAsInteger(i);
      W.Lines.fieldByName("codart").setAsString("ART" + std::to_string(i));
      W.Lines.fieldByName("cant").setAsFloat(1);
      W.Lines.fieldByName("pret").setAsFloat(i % 97 + 0.5);
      W.Lines.post();
    }
    const double WbOnly = Seconds([&] {
      W.Lines.DeferCommitUpdates = false;
      W.Lines.NetUpdateRecord();
    });
    W.Master.NetCancel();

    // --- bare libpq
    g_Stage = "bare libpq";
    Pq P;
    P.Prepare("ins", "INSERT INTO tmp_docl VALUES ($1,$2,$3,$4,$5,$6)", 6);
    P.Prepare("post", std::string("CALL ") + kSchema + ".pkg_doc_sp_postrecords(1, 0)", 0);
    P.Exec("DELETE FROM tmp_doc; DELETE FROM tmp_docl; INSERT INTO tmp_doc VALUES (0, '', localtimestamp, 'Pq', 0)");
    const double PqWb = Seconds([&] {
      P.Exec("BEGIN");
      for (int i = 1; i <= N; ++i) P.Run("ins", Line(i, -i));
      P.Exec("COMMIT");
    });
    P.Exec("DELETE FROM tmp_docl");
    const double PqPost = Seconds([&] {
      P.Exec("BEGIN");
      for (int i = 1; i <= N; ++i) P.Run("ins", Line(i, -i));
      P.Run("post", {});
      P.Exec("COMMIT");
    });
    // the same change on the libpq road: 10% of the lines changed, 10% deleted, then the post procedure
    P.Prepare("goto", std::string("CALL ") + kSchema + ".pkg_doc_sp_gotorecord($1)", 1);
    P.Prepare("upd", "UPDATE tmp_docl SET (coddocl,coddoc,nrcrt,codart,cant,pret) = "
                     "(SELECT $1::bigint,$2::bigint,$3::integer,$4::varchar,$5::numeric,$6::numeric) WHERE coddocl = $7", 7);
    P.Prepare("del", "DELETE FROM tmp_docl WHERE coddocl = $1", 1);
    P.Prepare("repost", std::string("CALL ") + kSchema + ".pkg_doc_sp_postrecords(0, 0)", 0);
    const std::string PqDoc = std::to_string(Code + 1);
    P.Run("goto", {PqDoc});
    std::vector<std::string> LineCodes;
    {
      PGresult* R = PQexec(P.C, "SELECT coddocl FROM tmp_docl ORDER BY nrcrt");
      for (int r = 0; r < PQntuples(R); ++r) LineCodes.push_back(PQgetvalue(R, r, 0));
      PQclear(R);
    }
    const double PqChange = Seconds([&] {
      P.Exec("BEGIN");
      for (std::size_t r = 0; r < LineCodes.size(); ++r) {
        if (r % 10 == 0) {
          auto L = Line(static_cast<int>(r + 1), 0);
          L[0] = LineCodes[r];
          L[1] = PqDoc;
          L[4] = "2.000";
          L.push_back(LineCodes[r]);
          P.Run("upd", L);
        } else if (r % 10 == 5) {
          P.Run("del", {LineCodes[r]});
        }
      }
      P.Run("repost", {});
      P.Exec("COMMIT");
    });
    // --- COPY
    g_Stage = "COPY";
    P.Exec("DELETE FROM tmp_doc; DELETE FROM tmp_docl; INSERT INTO tmp_doc VALUES (0, '', localtimestamp, 'Copy', 0)");
    const double CopyWb = Seconds([&] {
      P.Exec("BEGIN");
      P.Exec("COPY tmp_docl FROM STDIN");
      std::string Buf;
      for (int i = 1; i <= N; ++i) {
        const auto L = Line(i, -i);
        Buf += L[0] + "\t" + L[1] + "\t" + L[2] + "\t" + L[3] + "\t" + L[4] + "\t" + L[5] + "\n";
        if (Buf.size() > (1 << 16)) {
          PQputCopyData(P.C, Buf.data(), static_cast<int>(Buf.size()));
          Buf.clear();
        }
      }
      PQputCopyData(P.C, Buf.data(), static_cast<int>(Buf.size()));
      PQputCopyEnd(P.C, nullptr);
      PQclear(PQgetResult(P.C));
      P.Exec("COMMIT");
    });

    std::printf("lines: %d (document %lld)\n", N, static_cast<long long>(Code));
    std::printf("write-back of %d new lines: NetUpdateRecord %.3f s, libpq prepared %.3f s (ratio %.2f), COPY %.3f s\n",
                N, WbOnly, PqWb, WbOnly / PqWb, CopyWb);
    std::printf("NetPost of the new document: %.3f s; libpq prepared inserts + post procedure: %.3f s (ratio %.2f)\n",
                PostInsert, PqPost, PostInsert / PqPost);
    std::printf("NetPost of 10%% changed and 10%% deleted lines: %.3f s; libpq prepared statements + post procedure: "
                "%.3f s (ratio %.2f)\n",
                PostChange, PqChange, PostChange / PqChange);
    Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
  } catch (const std::exception& E) {
    std::fprintf(stderr, "bench_doc_post (%s): %s\n", g_Stage, E.what());
    return 1;
  }
  return 0;
}
