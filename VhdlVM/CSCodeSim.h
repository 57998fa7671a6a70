// The instruction classes of processes, waits, implicit signals and TEXTIO reads whose
// layouts go beyond plain storage operands: a pointer, a jump or a trailing word.
#pragma once

#include "VhdlVM/CSCode.h"

class CSRTProcessBase;
class CSType;

// The process that the following prolog instructions set up (952).
class CSCodeNewProcess : public CSMiscCode {
public:
    explicit CSCodeNewProcess(const CSRTProcessBase *process)
        : CSMiscCode(CSOp_NewProcess), m_process(process)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitHead(info, nullptr, 0);
        EmitPointer(info, m_process);
    }

private:
    const CSRTProcessBase *m_process; // not owned
};

// Marks a type as elaborated (968).
class CSCodeTypeFinalized : public CSMiscCode {
public:
    explicit CSCodeTypeFinalized(const CSType *type) : CSMiscCode(CSOp_TypeFinalized), m_type(type)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitHead(info, nullptr, 0);
        EmitPointer(info, m_type);
    }

private:
    const CSType *m_type; // not owned
};

// Makes the frame of the running record's component index the one that the following
// long operands reach (967): the 32-bit index in two words, high word first.
class CSCodeInstallComponentFrame : public CSMiscCode {
public:
    explicit CSCodeInstallComponentFrame(int index)
        : CSMiscCode(CSOp_InstallComponentFrame), m_index(index)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitHead(info, nullptr, 0);
        const auto index = static_cast<DWORD>(m_index);
        EmitWord(info, static_cast<int>(index >> 16));
        EmitWord(info, static_cast<int>(index & 0xFFFF));
    }

private:
    int m_index;
};

// WAIT ... FOR timeout: the process goes on at the label when the timeout comes (890).
class CSCodeWaitTimeout : public CSJumpCode<1> {
public:
    CSCodeWaitTimeout(const CSEId &timeout, CSCodeLabel *resume)
        : CSJumpCode(CSOp_WaitTimeout, {timeout}, resume)
    {
    }
};

// The start of a WAIT statement's sensitivity set-up, skipped (to the label) when the
// process waits at the same statement again (957). The identifier names the statement.
class CSCodeWaitSensStart : public CSCode {
public:
    CSCodeWaitSensStart(const char *identifier, CSCodeLabel *registered)
        : CSCode(CSOp_WaitSensStart), m_identifier(identifier), m_registered(registered)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        const int opcodeIndex = EmitHead(info, nullptr, 0);
        EmitPointer(info, m_identifier);
        EmitJump(info, m_registered, opcodeIndex);
    }

private:
    const char *m_identifier;  // not owned
    CSCodeLabel *m_registered; // not owned
};

// An implicit signal attached to its prefix (888); the kind is the extra word.
class CSAttachImplicitSignal : public CSTripleCode {
public:
    CSAttachImplicitSignal(int kind, const CSEId &implicit, const CSEId &prefix, const CSEId &time)
        : CSTripleCode(CSOp_AttachImplicit, implicit, prefix, time)
    {
        SetExtra(kind);
    }
};

// READ(L, V [, GOOD]) of one TEXTIO value kind (342-356); the has-good word follows the
// storage operands and is never widened.
class CSCodeReadFromLine : public CSTripleCode {
public:
    CSCodeReadFromLine(int opcode, const CSEId &line, const CSEId &value, const CSEId &good,
                       bool hasGood)
        : CSTripleCode(opcode, line, value, good), m_hasGood(hasGood)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitHead(info, m_operands.data(), 3);
        EmitWord(info, m_hasGood ? 1 : 0);
    }

private:
    bool m_hasGood;
};
