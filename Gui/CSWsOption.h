// CSWsOption and its four kinds (boolean, integer, string, list of strings), and CSWsOptions,
// the option lists of workspaces, libraries and files with their override rules.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "Platform/CArray.h"
#include "Platform/CString.h"

class CSWsParser;

// A named tool option that becomes command-line words. An option made by Dup is an override:
// it points to the option it was duplicated from; any other option points to itself.
class CSWsOption {
public:
    explicit CSWsOption(const char *name) : m_name(name) {}
    virtual ~CSWsOption() = default;
    CSWsOption(const CSWsOption &) = delete;
    CSWsOption &operator=(const CSWsOption &) = delete;

    // Appends the option's words.
    virtual void BuildCommandLine(CStringArray &words) const = 0;
    // Whether other is of the same kind with the same value.
    virtual int IsEqual(const CSWsOption &other) const = 0;
    // 1 after taking other's value; 0 when other is of another kind (for booleans, also when
    // the invert bits differ).
    virtual int CopyValue(const CSWsOption &other) = 0;
    // An override of this option: same class, name, dummy flag and value.
    virtual std::unique_ptr<CSWsOption> Dup() const = 0;
    // Takes the value from its text form; 1 when the value changed.
    virtual int SetValueFromStr(const char *text) = 0;
    // The option's record in a workspace file; Read fills a fresh record from the lines after
    // its kind line, up to the line that closes it.
    virtual void Save(std::ostream &out) const = 0;
    virtual void Read(CSWsParser &parser) = 0;

    const CString &GetName() const { return m_name; }
    // A text for the user about the option; never written to a workspace file, and not
    // carried over by Dup.
    const CString &GetDescription() const { return m_description; }
    void SetDescription(const char *description) { m_description = description; }
    // A dummy option is kept and saved but never put on a command line.
    int IsDummyOption() const { return m_dummy; }
    void SetDummyOption(int dummy) { m_dummy = dummy; }
    const CSWsOption *GetDupPtr() const { return m_dupOf ? m_dupOf : this; }
    void SetDupPtr(const CSWsOption *original) { m_dupOf = original; }
    bool IsDuped() const { return m_dupOf != nullptr; }

    // A value as a workspace file holds it: in double quotes, with '"' and '\' escaped, when
    // it is empty or holds white space, '"' or '\'; else as it is.
    static CString GetQuotedStr(const char *value);
    // A name or path as a workspace file holds it: as it is, unless the reader would not give
    // it back so (a leading '"', white space at either end): then quoted.
    static CString GetNameStr(const CString &name);

protected:
    // The part of Dup that every kind shares: copy holds the name and the value.
    std::unique_ptr<CSWsOption> FinishDup(std::unique_ptr<CSWsOption> copy) const
    {
        copy->m_dummy = m_dummy;
        copy->m_dupOf = this;
        return copy;
    }
    void SetName(const CString &name) { m_name = name; }
    // Writes "    [kind]" and the name line; the record's own value lines follow.
    void SaveHead(std::ostream &out, const char *kind) const;

private:
    CString m_name;
    CString m_description;
    int m_dummy = 0;
    const CSWsOption *m_dupOf = nullptr; // the option this override stands for; not owned
};

class CSWsBoolOption : public CSWsOption {
public:
    explicit CSWsBoolOption(const char *name, int value = 0, int invert = 0)
        : CSWsOption(name), m_value(value != 0), m_invert(invert != 0)
    {
    }
    // The name, when the value differs from the invert bit.
    void BuildCommandLine(CStringArray &words) const override;
    int IsEqual(const CSWsOption &other) const override;
    int CopyValue(const CSWsOption &other) override;
    std::unique_ptr<CSWsOption> Dup() const override
    {
        return FinishDup(std::make_unique<CSWsBoolOption>(GetName(), m_value, m_invert));
    }
    int SetValueFromStr(const char *text) override;
    void Save(std::ostream &out) const override;
    void Read(CSWsParser &parser) override;

    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value != 0; }

private:
    bool m_value;
    bool m_invert;
};

class CSWsIntOption : public CSWsOption {
public:
    explicit CSWsIntOption(const char *name, int value = 0) : CSWsOption(name), m_value(value) {}
    // The name and the value, always.
    void BuildCommandLine(CStringArray &words) const override;
    int IsEqual(const CSWsOption &other) const override;
    int CopyValue(const CSWsOption &other) override;
    std::unique_ptr<CSWsOption> Dup() const override
    {
        return FinishDup(std::make_unique<CSWsIntOption>(GetName(), m_value));
    }
    int SetValueFromStr(const char *text) override;
    void Save(std::ostream &out) const override;
    void Read(CSWsParser &parser) override;

private:
    int32_t m_value;
};

class CSWsStringOption : public CSWsOption {
public:
    explicit CSWsStringOption(const char *name, const char *value = "")
        : CSWsOption(name), m_value(value)
    {
    }
    // The name and the value, when the value is not empty.
    void BuildCommandLine(CStringArray &words) const override;
    int IsEqual(const CSWsOption &other) const override;
    int CopyValue(const CSWsOption &other) override;
    std::unique_ptr<CSWsOption> Dup() const override
    {
        return FinishDup(std::make_unique<CSWsStringOption>(GetName(), m_value));
    }
    int SetValueFromStr(const char *text) override;
    void Save(std::ostream &out) const override;
    void Read(CSWsParser &parser) override;

private:
    CString m_value;
};

class CSWsMultiStringOption : public CSWsOption {
public:
    using CSWsOption::CSWsOption;
    // The name and the entry, for every entry in list order.
    void BuildCommandLine(CStringArray &words) const override;
    int IsEqual(const CSWsOption &other) const override;
    int CopyValue(const CSWsOption &other) override;
    std::unique_ptr<CSWsOption> Dup() const override;
    // The entries become the text's pieces between blanks, tabs and line ends, each inserted
    // with Insert.
    int SetValueFromStr(const char *text) override;
    void Save(std::ostream &out) const override;
    // Entries come back sorted by Insert, except those of the lists whose order SetMultiValue
    // keeps (IsOrderedList): those come back in file order.
    void Read(CSWsParser &parser) override;

    int GetSize() const { return m_values.GetSize(); }
    const CString &GetAt(int index) const { return m_values[index]; }
    // Keeps the entries in descending byte order without duplicates.
    void Insert(const char *text);
    // The entries become the list as it comes; 1 when that changed them.
    int SetMultiValue(const CStringArray &values);

    // The lists that the workspace's SetSdfOption sets in a given order: the SDF files.
    static bool IsOrderedList(const char *name);

private:
    CStringArray m_values;
};

// An option list. Standing alone it holds a full option set; below a parent list (a file's
// below its library's) it holds overrides of the parent's options only. Names are compared
// with case.
class CSWsOptions {
public:
    int GetSize() const { return static_cast<int>(m_options.size()); }
    CSWsOption *GetAt(int index) const { return m_options.at(index).get(); }
    void Add(std::unique_ptr<CSWsOption> option) { m_options.push_back(std::move(option)); }

    // The own option of that name (newest first), or null.
    CSWsOption *Lookup(const char *name) const;
    // The own option of that name, else the parent's; null when neither has one.
    CSWsOption *FindOptionPtr(const CSWsOptions *parent, const char *name) const;
    // As FindOptionPtr; when found, 1 and value := the last word of the option's command line
    // ("" when it has none); else 0.
    int FindOption(const CSWsOptions *parent, const char *name, CString &value) const;
    // Sets an option from its text: an own option takes it (an override that comes to equal
    // its parent's option is removed); else a parent option's override is added when it
    // differs from the parent's. 1 when the list changed.
    int SetOption(const CSWsOptions *parent, const char *name, const char *text);
    // Removes every override that has come to equal the option it stands for.
    void Clean();
    // The words of the list (the parent's list with the own overrides in their place, when
    // there is a parent), dummy options left out.
    void BuildCommandLine(const CSWsOptions *parent, CStringArray &words) const;

    // Reads the records of an options section up to its closing line and merges each into
    // the list: an own option takes its value (CSWS0010 for another kind); else, below a
    // parent, it becomes an override unless it equals the parent's; CSWS0009 for a name
    // that neither list has.
    void Read(CSWsParser &parser, const CSWsOptions *parent);
    // "  [options]", the records, "  []".
    void Save(std::ostream &out) const;

private:
    void Merge(CSWsParser &parser, std::unique_ptr<CSWsOption> record, const CSWsOptions *parent);
    // The own override of the parent's option, or null.
    CSWsOption *OverrideOf(const CSWsOption *option) const;

    std::vector<std::unique_ptr<CSWsOption>> m_options; // in insertion order; owned
};
