#include "ZentactModel/live-sync-guard/XMLEventParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <memory>

namespace zentact {

namespace {

QString text(const xmlChar* value) {
  return value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
}

struct ParseState {
  XMLEventHandler* handler;
  bool sawRoot = false;
};

void onStart(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int,
             const xmlChar**, int, int, const xmlChar**) {
  auto* state = static_cast<ParseState*>(context);
  state->sawRoot = true;
  state->handler->startElement(text(localName), text(uri));
}

void onEnd(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri) {
  static_cast<ParseState*>(context)->handler->endElement(text(localName), text(uri));
}

void onCharacters(void* context, const xmlChar* value, int length) {
  static_cast<ParseState*>(context)->handler->characters(
      QString::fromUtf8(reinterpret_cast<const char*>(value), length));
}

void quiet(void*, const char*, ...) {}

} // namespace

bool parseXMLEvents(QByteArrayView body, XMLEventHandler& handler) {
  if (body.isEmpty()) return false;
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = onStart;
  sax.endElementNs = onEnd;
  sax.characters = onCharacters;
  sax.cdataBlock = onCharacters;
  sax.warning = quiet;
  sax.error = quiet;
  ParseState state{&handler};
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
      xmlCreatePushParserCtxt(&sax, &state, nullptr, 0, nullptr), xmlFreeParserCtxt);
  if (!context) return false;
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool parsed =
      xmlParseChunk(context.get(), body.data(), static_cast<int>(body.size()), 1) == 0 &&
      context->wellFormed;
  return parsed && state.sawRoot;
}

} // namespace zentact
