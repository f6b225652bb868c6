// A Microsoft Graph delta page of 1,000 full contacts (about 2 MB): decoded into
// records and encoded back, beside nlohmann parsing the same bytes into a DOM (the
// floor every typed decode pays).

#include "ZentactModel/MicrosoftGraph/MSGraphContacts.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

const QByteArray& deltaPage() {
  static const QByteArray page = [] {
    QByteArray text = R"({"@odata.context":"https://graph/$metadata#users('me')/contacts",)"
                      R"("@odata.deltaLink":"https://graph/delta?$deltatoken=abc","value":[)";
    for (int i = 0; i < 1000; ++i) {
      const QByteArray n = QByteArray::number(i);
      if (i) text += ',';
      text +=
          R"({"@odata.etag":"W/\"EQAAABYAAAB)" + n + R"(\"","id":"AAMkAGI2TG93AAA)" + n +
          R"(","createdDateTime":"2024-01-02T03:04:05Z","lastModifiedDateTime":"2024-02-03T04:05:06.1234567Z",)"
          R"("changeKey":"EQAAABYAAAB)" +
          n +
          R"(","categories":["VIP","Customers"],)"
          R"("parentFolderId":"AAMkAGI2AAAAAAEOAAA=","birthday":"1980-06-18T11:59:00Z",)"
          R"("fileAs":"Doe, Jane )" +
          n + R"(","displayName":"Jane Doe )" + n +
          R"(","givenName":"Jane","initials":"J.D.","middleName":"Quinn","nickName":"JD",)"
          R"("surname":"Doe","title":"Dr","yomiGivenName":"ジェーン","yomiSurname":"ドウ",)"
          R"("yomiCompanyName":"アクメ","generation":"Jr","imAddresses":["sip:jane)" +
          n +
          R"(@example.com"],"jobTitle":"Chief Technology Officer","companyName":"Acme Corporation",)"
          R"("department":"Research and Development","officeLocation":"Building 1, Floor 3",)"
          R"("profession":"Engineer","assistantName":"Sam Smith","manager":"Kim Park",)"
          R"("spouseName":"Lee Doe","personalNotes":"Met at the conference in Lisbon.\nLikes chess and long walks. Prefers e-mail over phone calls; never call before 9.",)"
          R"("children":["Ann","Bob"],"weddingAnniversary":"2011-06-18","gender":"female","isFavorite":true,)"
          R"("emailAddresses":[{"type":"work","address":"jane)" +
          n + R"(@acme.example","name":"Jane Doe"},{"type":"personal","address":"jane)" + n +
          R"(@home.example","name":"Jane"}],"websites":[{"type":"work","address":"https://acme.example/jane"}],)"
          R"("phones":[{"type":"mobile","number":"+1 555 0100"},{"type":"business","number":"+1 555 0101"},)"
          R"({"type":"home","number":"+1 555 0102"}],"postalAddresses":[{"type":"business",)"
          R"("street":"1 Main Street","city":"Springfield","state":"IL","countryOrRegion":"United States","postalCode":"62701"},)"
          R"({"type":"home","street":"742 Evergreen Terrace","city":"Springfield","state":"IL","countryOrRegion":"United States","postalCode":"62704"}],)"
          R"("flag":{"flagStatus":"notFlagged"},"singleValueExtendedProperties":[)"
          R"({"id":"String {83e39699-e5cc-4703-bcf5-4475c690927c} Name ItemHobbies","value":"chess"},)"
          R"({"id":"String {83e39699-e5cc-4703-bcf5-4475c690927c} Name ItemLanguage","value":"English, Portuguese"}]})";
    }
    text += "]}";
    return text;
  }();
  return page;
}

void BM_NlohmannParse(benchmark::State& state) {
  const QByteArray& page = deltaPage();
  for (auto _ : state) {
    auto dom = nlohmann::ordered_json::parse(page.begin(), page.end());
    benchmark::DoNotOptimize(dom);
  }
  state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_GraphPageDecode(benchmark::State& state) {
  const QByteArray& page = deltaPage();
  for (auto _ : state) {
    auto records = zentact::MSGraphContactItemCollection::fromData(page);
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_GraphPageDecode)->Unit(benchmark::kMillisecond);

void BM_GraphPageEncode(benchmark::State& state) {
  const auto records = zentact::MSGraphContactItemCollection::fromData(deltaPage());
  for (auto _ : state) {
    QByteArray bytes = records.jsonData();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * deltaPage().size());
}
BENCHMARK(BM_GraphPageEncode)->Unit(benchmark::kMillisecond);

} // namespace
