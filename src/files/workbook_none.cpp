// A build without libxlsxwriter, minizip and expat: every workbook is
// refused, naming the file (kNoWorkbooks).
#include "xlsx_reader.h"
#include "xlsx_writer.h"

namespace {

class No_workbook final : public Record_source {
 public:
  Outcome open(const std::string& path) override {
    Failure refused;
    refused.what = Failure::What::kNoWorkbooks;
    refused.file = path;
    return refused;
  }
  bool reads_file_of(int /*fd*/) const override { return false; }
  Outcome start(const std::string& path) override { return open(path); }
  Outcome restart(const std::string& path) override { return open(path); }
  char separator() const override { return '\0'; }
  Result next(Csv_record& /*record*/, platform::Error* /*error*/) override {
    return Result::kEnd;
  }
  std::size_t record_number() const override { return 0; }
};

}  // namespace

std::unique_ptr<Record_source> new_workbook_reader() {
  return std::make_unique<No_workbook>();
}

bool workbooks_supported() { return false; }

Xlsx_writer::~Xlsx_writer() {
  // Nothing was made: the fields that a workbook would use stay unused.
  (void)ledger_;
  (void)part_fd_;
  (void)slot_;
  (void)workbook_;
  (void)in_use_;
  (void)bold_;
  (void)minutes_;
}

bool Xlsx_writer::begin(const std::string& /*path*/, platform::Error* error) {
  *error = platform::own_error(platform::Error_kind::kWroteNothing);
  return false;
}
bool Xlsx_writer::begin(const std::string& path, const std::string& /*sheet*/,
                        platform::Error* error) {
  return begin(path, error);
}
int Xlsx_writer::add_sheet(const std::string& /*name*/, int /*frozen_rows*/) {
  return 0;
}
void Xlsx_writer::use_sheet(int /*sheet*/) {}
void Xlsx_writer::heading(std::int64_t /*row*/, int /*column*/,
                          std::string_view /*text*/) {}
void Xlsx_writer::text(std::int64_t /*row*/, int /*column*/,
                       std::string_view /*text*/) {}
void Xlsx_writer::number(std::int64_t /*row*/, int /*column*/,
                         double /*value*/) {}
void Xlsx_writer::duration(std::int64_t /*row*/, int /*column*/,
                           std::int64_t /*seconds*/) {}
void Xlsx_writer::width(int /*column*/, double /*characters*/) {}
void Xlsx_writer::duration_chart(const std::string& /*title*/,
                                 std::int64_t /*first_row*/,
                                 std::int64_t /*last_row*/,
                                 int /*first_column*/, int /*last_column*/,
                                 std::int64_t /*at_row*/, int /*at_column*/) {}
bool Xlsx_writer::finish(New_file& /*file*/, platform::Error* error) {
  *error = platform::own_error(platform::Error_kind::kWroteNothing);
  return false;
}

std::string class_sheet_name() { return "Class"; }

std::string sheet_name(std::string_view name, std::string_view otherwise) {
  return name.empty() ? std::string(otherwise) : std::string(name);
}
