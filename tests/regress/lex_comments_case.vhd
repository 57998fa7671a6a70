-- Comments everywhere and keywords in any case.
ENTITY Lex_Comments_Case IS -- trailing comment
END Lex_Comments_Case; -- another
--
-- a block of comments
--
Architecture A Of LEX_COMMENTS_CASE Is
Begin -- empty
End A;
