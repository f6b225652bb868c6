// The Markdown model on a generated document (headings, nested lists, links, code
// blocks, quotes, tables, highlights and underlines) of 1 MB, and of 10 MB to show that
// the work grows linearly: HTML by CQMarkdownHTMLRenderer beside cmark-gfm's own program
// turning the same file into HTML (process start included, as a user of the program
// pays it), the rendered runs, and the editor analysis.
#include "CorvaneAppKit/markdown-model/CQMarkdownHTMLRenderer.h"
#include "CorvaneAppKit/markdown-model/CQMarkdownParser.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

using namespace zentact;

namespace {

QString section(int i) {
  const QString n = QString::number(i);
  QString s;
  s += QStringLiteral("## Section ") + n + QStringLiteral(" with *emphasis* and `code`\n\n");
  s += QStringLiteral("A paragraph about contact ") + n +
       QStringLiteral(
           " with **strong text**, ::a highlight::, <u>an underline</u> and a "
           "[link](https://example.org/") +
       n + QStringLiteral(" \"Title\"). It goes on for a while so that the paragraph\nspans ") +
       QStringLiteral("two lines & holds an escaped \\* star and ~~struck~~ words.\n\n");
  s += QStringLiteral("- first item\n- second item with <https://a.example/") + n +
       QStringLiteral(">\n  - nested item [u]bracketed[/u]\n  - another nested\n- third\n\n");
  s += QStringLiteral("1. one\n2. two\n3. three\n\n");
  s += QStringLiteral("> A quote with *style*\n> over two lines\n\n");
  s += QStringLiteral("```swift\nlet value = ") + n +
       QStringLiteral(" < limit && flag\nprint(value)\n```\n\n");
  s += QStringLiteral("| Name | Mail |\n|------|------|\n| Ann ") + n +
       QStringLiteral(" | ann@example.org |\n| Bob | bob@example.org |\n\n");
  return s;
}

const QString& document(int megabytes) {
  static std::map<int, QString> documents;
  auto& text = documents[megabytes];
  if (text.isEmpty()) {
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    for (int i = 0; text.size() < size; ++i) text += section(i);
  }
  return text;
}

const CQMarkdownHTMLRenderer::Options kOptions({QStringLiteral("http"), QStringLiteral("https"),
                                                QStringLiteral("mailto")},
                                               std::nullopt);

void BM_HTMLRenderer(benchmark::State& state) {
  const QString& source = document(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(CQMarkdownHTMLRenderer::renderedHTML(source, kOptions));
  state.SetBytesProcessed(state.iterations() * source.toUtf8().size());
}
BENCHMARK(BM_HTMLRenderer)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmarkGfmProgram(benchmark::State& state) {
  const QByteArray bytes = document(static_cast<int>(state.range(0))).toUtf8();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("bench.md"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    state.SkipWithError("cannot write the document");
    return;
  }
  file.close();
  for (auto _ : state) {
    QProcess process;
    process.start(QStringLiteral("cmark-gfm"),
                  {QStringLiteral("-e"), QStringLiteral("table"), QStringLiteral("-e"),
                   QStringLiteral("strikethrough"), QStringLiteral("-e"),
                   QStringLiteral("tasklist"), QStringLiteral("-t"), QStringLiteral("html"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
      state.SkipWithError("cmark-gfm failed (is the package cmark-gfm installed?)");
      return;
    }
    benchmark::DoNotOptimize(process.readAllStandardOutput());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_CmarkGfmProgram)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderedDocument(benchmark::State& state) {
  const QString& source = document(static_cast<int>(state.range(0)));
  const CQMarkdownParser parser;
  for (auto _ : state) benchmark::DoNotOptimize(parser.renderedDocument(source));
  state.SetBytesProcessed(state.iterations() * source.toUtf8().size());
}
BENCHMARK(BM_RenderedDocument)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditorAnalysis(benchmark::State& state) {
  const QString& source = document(static_cast<int>(state.range(0)));
  const CQMarkdownParser parser;
  for (auto _ : state) benchmark::DoNotOptimize(parser.editorAnalysis(source));
  state.SetBytesProcessed(state.iterations() * source.toUtf8().size());
}
BENCHMARK(BM_EditorAnalysis)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
