# Rewrites the generated parser (cmake -DIN=<generated> -DOUT=<tuned> -P TuneGeneratedParser.cmake)
# so that a reduction by a rule of one symbol whose value is that symbol's (no action, or
# "$$ = $1") only replaces the state on top of the stack: such rules are half of all
# reductions (factor: primary, term: factor, ...), and the generic path would look up the
# rule's length, copy the value, dispatch on the action switch and pop and push the value
# unchanged. The automaton, the stacks' contents after each step and the actions stay as the
# generator made them. The build stops when the generated text no longer has the expected
# shape.
file(READ "${IN}" parser)

# The rules with an action are the cases of the action switch; semicolons are masked so that
# the matches can be held in lists.
string(FIND "${parser}" "  switch (yyn)\n    {\n" switch_start)
string(FIND "${parser}" "      default: break;\n    }" switch_end)
if(switch_start LESS 0 OR switch_end LESS switch_start)
    message(FATAL_ERROR "${IN}: the action switch was not found")
endif()
math(EXPR switch_length "${switch_end} - ${switch_start}")
string(SUBSTRING "${parser}" ${switch_start} ${switch_length} actions)
string(REPLACE ";" "<semicolon>" actions "${actions}")
string(REGEX MATCHALL "\n  case [0-9]+: " cases "${actions}")
string(REGEX MATCHALL
       "\n  case [0-9]+: /\\*[^\n]*\\*/\n#line [0-9]+ \"[^\"\n]*\"\n *{ yyval = yyvsp\\[0\\]<semicolon> }\n#line "
       copies "${actions}")
set(with_action "")
foreach(case IN LISTS cases)
    string(REGEX MATCH "[0-9]+" rule "${case}")
    list(APPEND with_action ${rule})
endforeach()
set(value_copies "")
foreach(case IN LISTS copies)
    string(REGEX MATCH "[0-9]+" rule "${case}")
    list(APPEND value_copies ${rule})
endforeach()

# Each rule's length, from the generator's own table.
if(NOT parser MATCHES "static const [a-z0-9_]+ yyr2\\[\\] =\n{([^}]*)}")
    message(FATAL_ERROR "${IN}: the table of rule lengths was not found")
endif()
string(REGEX REPLACE "[ \n]" "" lengths "${CMAKE_MATCH_1}")
string(REPLACE "," ";" lengths "${lengths}")
if(NOT parser MATCHES "#define YYNRULES  ([0-9]+)\n")
    message(FATAL_ERROR "${IN}: YYNRULES was not found")
endif()
set(rule_count ${CMAKE_MATCH_1})
list(LENGTH lengths length_count)
math(EXPR expected_count "${rule_count} + 1")
list(LENGTH with_action action_count)
list(LENGTH value_copies copy_count)
if(NOT length_count EQUAL expected_count OR action_count EQUAL 0 OR copy_count EQUAL 0)
    message(FATAL_ERROR "${IN}: ${length_count} rule lengths for ${rule_count} rules, "
                        "${action_count} actions, ${copy_count} value copies")
endif()

set(flags "")
set(rule 0)
foreach(length IN LISTS lengths)
    set(flag 0)
    if(length EQUAL 1)
        list(FIND with_action ${rule} action)
        list(FIND value_copies ${rule} copy)
        if(action LESS 0 OR copy GREATER_EQUAL 0)
            set(flag 1)
        endif()
    endif()
    string(APPEND flags "${flag},")
    math(EXPR rule "${rule} + 1")
endforeach()

set(table "
/* YYVALUEKEPT[RULE] -- Whether RULE has one symbol and gives that symbol's value: its
   reduction only changes the state on top of the stack (added to the generated parser).  */
static const unsigned char yyvaluekept[] =
{
  ${flags}
};
")
set(shortcut "  if (yyvaluekept[yyn])
    {
      /* The value on top stays; the state on top becomes the goto, for the rule's left-hand
         side, of the state below it, as a pop and a push of the value would leave it.  */
      const int yylhs = yyr1[yyn] - YYNTOKENS;
      const int yyi = yypgoto[yylhs] + yyssp[-1];
      yystate = (0 <= yyi && yyi <= YYLAST && yycheck[yyi] == yyssp[-1]
                 ? yytable[yyi]
                 : yydefgoto[yylhs]);
      goto yysetstate;
    }
")

function(insert_once anchor text before)
    string(FIND "${parser}" "${anchor}" at)
    string(FIND "${parser}" "${anchor}" last REVERSE)
    if(at LESS 0 OR NOT at EQUAL last)
        message(FATAL_ERROR "${IN}: no single place for the insertion at \"${anchor}\"")
    endif()
    if(before)
        string(REPLACE "${anchor}" "${text}${anchor}" parser "${parser}")
    else()
        string(REPLACE "${anchor}" "${anchor}${text}" parser "${parser}")
    endif()
    set(parser "${parser}" PARENT_SCOPE)
endfunction()

insert_once("\n/*----------.\n| yyparse.  |\n" "${table}" TRUE)
insert_once("yyreduce:\n  /* yyn is the number of a rule to reduce with.  */\n" "${shortcut}" FALSE)
file(WRITE "${OUT}.new" "${parser}")
file(RENAME "${OUT}.new" "${OUT}")
