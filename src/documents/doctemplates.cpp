/*
 * Registers one document template for each device type code from 1 to 7. Each template holds that
 * code's document string and two factories that capture the code by value, so a document or tab
 * view created later is built by CreateDeviceDocument or CreateTabView for that code.
 */
#include "documents/collectdoctmpl.h"

#include "documents/dksrzkdocs.h"
#include "documents/tabviews.h"

namespace {

// The document strings of the seven models, by type code.
const char* const kDocStrings[] = {
    "\nRZK04\nRZK04\n\n\nRZK04.Document\nRZK04 Document",
    "\nRZK05\nRZK05\n\n\nRZK05.Document\nRZK05 Document",
    "\nRZK0432\nRZK0432\n\n\nRZK0432.Document\nRZK0432 Document",
    "\nRZK0532\nRZK0532\n\n\nRZK0532.Document\nRZK0532 Document",
    "\nRZK1732\nRZK1732\n\n\nRZK1732.Document\nRZK1732 Document",
    "\nRZK04P\nRZK04P\n\n\nRZK04P.Document\nRZK04P Document",
    "\nRZK0436\nRZK0436\n\n\nRZK0436.Document\nRZK0436 Document",
};

} // namespace

void RegisterDocTemplates(CCollectDocTmpl& templates)
{
    // The bound must match the seven entries of kDocStrings: code 1 takes the first string and
    // code 7 the last.
    for (int typeDev = 1; typeDev <= 7; ++typeDev) {
        CDocTemplate tmpl;
        tmpl.typeDev = typeDev;
        tmpl.docString = QString::fromUtf8(kDocStrings[typeDev - 1]);
        tmpl.createDocument = [typeDev] { return CreateDeviceDocument(typeDev); };
        tmpl.createView = [typeDev](CDKSRZKDocBase* doc, QWidget* parent) { return CreateTabView(typeDev, doc, parent); };
        templates.Add(std::move(tmpl));
    }
}
