#pragma once

#include <QString>

#include <functional>
#include <map>

class CDKSRZKDocBase;
class CDKSRZKViewBase;
class QWidget;

// What a model's document template makes: its document and the tab view on it.
struct CDocTemplate
{
    int typeDev = 0;
    QString docString;
    std::function<CDKSRZKDocBase*()> createDocument;
    std::function<CDKSRZKViewBase*(CDKSRZKDocBase*, QWidget*)> createView;
};

// The document templates of the seven models, by model type code.
class CCollectDocTmpl
{
public:
    void Add(CDocTemplate tmpl) { m_templates[tmpl.typeDev] = std::move(tmpl); }
    // The template of the model, or null when there is none.
    const CDocTemplate* Lookup(int typeDev) const
    {
        const auto it = m_templates.find(typeDev);
        return it == m_templates.end() ? nullptr : &it->second;
    }
    int Count() const { return int(m_templates.size()); }

private:
    std::map<int, CDocTemplate> m_templates;
};

// Registers the templates of models 1 to 7 in the order of their type codes.
void RegisterDocTemplates(CCollectDocTmpl& templates);
